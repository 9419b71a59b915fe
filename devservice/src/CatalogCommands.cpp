// catalog.*: channels, banners, lists, search, detail and the watch history.
#include "Commands.h"
#include "Community.h"
#include "VideoJson.h"

#include <algorithm>

namespace devservice {

namespace {

// Channel 0 stands for all channels. The result points into the catalogue and keeps its order, so
// callers can sort and cut the list without touching the shared data.
std::vector<const TitleData *> titlesOf(const Catalog &catalog, int64_t channel)
{
    std::vector<const TitleData *> out;
    for (const auto &t : catalog.titles) {
        if (channel == 0 || t.channel == channel)
            out.push_back(&t);
    }
    return out;
}

// Sorts from high to low. The sort is stable, so equal titles keep their catalogue order, and an
// empty or unknown word leaves the list as it is.
void sortBy(std::vector<const TitleData *> &titles, const std::string &sort)
{
    auto by = [&](auto key) {
        std::stable_sort(titles.begin(), titles.end(), [&](const TitleData *a, const TitleData *b) {
            return key(*a) > key(*b);
        });
    };
    if (sort == "hits")
        by([](const TitleData &t) { return t.hits; });
    else if (sort == "addtime")
        by([](const TitleData &t) { return t.addtime; });
    else if (sort == "gold")
        by([](const TitleData &t) { return t.score; });
    else if (sort == "weight")
        by([](const TitleData &t) { return t.weight; });
}

// "charge" arrives as the client's flag (true paid, false free) or the filter word.
int chargeFilter(const Json *charge)
{
    // The result is 1 for paid, 0 for free and -1 for no filter. Null, unknown words and other
    // JSON types also end at -1, so they widen the list and raise no error.
    if (!charge || charge->is_null())
        return -1;
    if (charge->is_boolean())
        return charge->get<bool>() ? 1 : 0;
    if (charge->is_number())
        return charge->get<double>() != 0 ? 1 : 0;
    if (charge->is_string()) {
        const std::string c = trim(charge->get<std::string>());
        if (c == "paid" || c == "1" || c == "true")
            return 1;
        if (c == "free" || c == "0" || c == "false")
            return 0;
    }
    return -1;
}

Json getChannels(CommandContext &ctx, const Payload &)
{
    Json list = Json::array();
    for (const auto &c : ctx.catalog.channels)
        list.push_back(Json{{"id", c.id}, {"name", c.name}, {"oid", c.oid}});
    return Json{{"code", 0}, {"data", std::move(list)}};
}

// Channel 0 shows the titles marked for the home page. Another channel shows up to four of its
// most watched titles, and an unknown or hidden one gets an empty list without an error.
Json getBanners(CommandContext &ctx, const Payload &p)
{
    const int64_t channel = p.decimalInteger("channel");
    std::vector<const TitleData *> titles;
    if (channel == 0) {
        for (const auto &t : ctx.catalog.titles) {
            if (t.homeBanner)
                titles.push_back(&t);
        }
    } else if (ctx.catalog.channel(channel)) {
        titles = titlesOf(ctx.catalog, channel);
        sortBy(titles, "hits");
        // Runs before the cut to four, so titles with nothing to play do not take up a place.
        titles.erase(std::remove_if(titles.begin(), titles.end(), [](const TitleData *t) { return t->lines.empty(); }),
            titles.end());
        if (titles.size() > 4)
            titles.resize(4);
    }
    Json list = Json::array();
    for (const auto *t : titles)
        list.push_back(bannerItem(*t));
    return Json{{"list", std::move(list)}};
}

Json getVideoList(CommandContext &ctx, const Payload &p)
{
    const int64_t channel = p.integer("channel");
    const int64_t page = p.integer("page");
    const int64_t limit = p.integer("limit");
    if (page < 1)
        p.reject("page", "从 1 开始的整数");
    if (limit < 1 || limit > 100)
        p.reject("limit", " 1 到 100 之间的整数");
    // Missing and blank filters both become empty text, which the test below takes as no
    // restriction.
    const std::string sort = trim(p.optText("sort").value_or(""));
    const std::string type = trim(p.optText("type").value_or(""));
    const std::string area = trim(p.optText("area").value_or(""));
    const std::string year = trim(p.optText("year").value_or(""));
    const int charge = chargeFilter(p.member("charge"));
    std::vector<const TitleData *> titles = titlesOf(ctx.catalog, channel);
    // The test names the titles to remove. A type has to equal one entry of the title's
    // comma-separated list, so "drama" fits "drama,comedy" but "dram" does not; area and year are
    // compared whole.
    titles.erase(std::remove_if(titles.begin(), titles.end(),
                     [&](const TitleData *t) {
                         const auto types = t->types();
                         return (!type.empty() && std::find(types.begin(), types.end(), type) == types.end())
                             || (!area.empty() && t->area != area) || (!year.empty() && t->year != year)
                             || (charge >= 0 && t->charge != (charge == 1));
                     }),
        titles.end());
    // Filtering and sorting come before paging, so the pages are cut from one fixed order and
    // "total" counts every title that passed the filters.
    sortBy(titles, sort);
    Json list = Json::array();
    const auto [first, last] = pageRange(titles.size(), page, limit);
    for (size_t i = first; i < last; ++i)
        list.push_back(listItem(*titles[i]));
    return Json{{"code", 0}, {"data", Json{{"list", std::move(list)}, {"page", page}, {"limit", limit},
                                         {"total", titles.size()}}}};
}

// Derives the filter options from the titles in the channel, so the client is offered only values
// that occur there. Areas and types keep the order in which they first appear.
Json getChannelDetail(CommandContext &ctx, const Payload &p)
{
    const ChannelData *channel = ctx.catalog.channel(p.decimalInteger("id"));
    if (!channel)
        throw CommandError("频道不存在", ctx.command + ": id=" + p.text("id"));
    std::vector<std::string> areas, types, years;
    // Skips empty values and repeats. The linear search is there to keep the first-seen order,
    // which a set would lose.
    auto add = [](std::vector<std::string> &list, const std::string &v) {
        if (!v.empty() && std::find(list.begin(), list.end(), v) == list.end())
            list.push_back(v);
    };
    for (const auto *t : titlesOf(ctx.catalog, channel->id)) {
        add(areas, t->area);
        for (const auto &type : t->types())
            add(types, type);
        add(years, t->year);
    }
    // Sorting through reverse iterators puts the highest first: 2021, 2023, 2022 becomes 2023,
    // 2022, 2021.
    std::sort(years.rbegin(), years.rend());
    auto joined = [](const std::vector<std::string> &list) {
        std::string out;
        for (const auto &v : list)
            out += (out.empty() ? "" : ",") + v;
        return out;
    };
    Json reply{{"id", channel->id}, {"name", channel->name}};
    // The same options go out in one of three shapes, chosen per channel: comma-joined text, a mix
    // with numeric years, or plain lists for any other value.
    if (channel->optionsForm == "text") {
        reply["areas"] = joined(areas);
        reply["types"] = joined(types);
        reply["years"] = joined(years);
    } else if (channel->optionsForm == "numbers") {
        reply["areas"] = areas;
        reply["types"] = joined(types);
        Json numbers = Json::array();
        // std::stoi throws for text that does not start with a number, so channels of this form
        // need numeric years.
        for (const auto &y : years)
            numbers.push_back(std::stoi(y));
        reply["years"] = std::move(numbers);
    } else {
        reply["areas"] = areas;
        reply["types"] = types;
        reply["years"] = years;
    }
    return reply;
}

Json searchVideo(CommandContext &ctx, const Payload &p)
{
    // The key and the searched text are folded the same way, so "Re-Zero" finds "Re: Zero": both
    // become "rezero".
    const std::string key = foldTitle(trim(p.text("key")));
    const int64_t page = p.decimalInteger("page");
    const int64_t limit = p.decimalInteger("limit");
    // Tested after folding because a key such as "--" folds to nothing, and an empty key would be
    // found in every title.
    if (key.empty())
        throw CommandError("请输入搜索关键词", ctx.command + ": empty key");
    std::vector<const TitleData *> hits;
    for (const auto &t : ctx.catalog.titles) {
        // The '|' survives folding and separates the fields, so a key without it cannot match
        // across the end of one field and the start of the next.
        const std::string haystack = foldTitle(t.name + "|" + t.entry.value("actor", "") + "|"
            + t.entry.value("director", "") + "|" + t.type);
        if (haystack.find(key) != std::string::npos)
            hits.push_back(&t);
    }
    Json items = Json::array();
    const auto [first, last] = pageRange(hits.size(), page, limit);
    for (size_t i = first; i < last; ++i)
        items.push_back(searchItem(*hits[i]));
    return Json{{"total", hits.size()}, {"items", std::move(items)}};
}

// Returns null when nobody is signed in or the title was not watched. The first matching row wins,
// which is the latest one because putRemoteHistory inserts at the front.
Json watchPointOf(const AccountState *account, const std::string &vid)
{
    if (!account)
        return nullptr;
    for (const auto &row : account->history) {
        if (rowVideoId(row) == vid)
            return Json{{"player", firstText(row, {"play", "player", "source"})},
                {"part", firstText(row, {"part", "episode"})},
                {"time_point", firstInt(row, {"time_point", "timePoint", "progress"})}};
    }
    return nullptr;
}

// Works without a login too: the account is then null, the watch point is null and the title
// counts as not collected.
Json getVideoDetail(CommandContext &ctx, const Payload &p)
{
    const std::string id = p.id("id");
    const TitleData *title = ctx.catalog.title(id);
    if (!title)
        throw CommandError("影片不存在或已下架", ctx.command + ": id=" + id);
    const AccountState *account = ctx.state.current();
    bool collected = false;
    if (account) {
        // Compares with title->id and not with the request's text, since the lookup trims what it
        // is given.
        for (const auto &row : account->favorites)
            collected = collected || rowVideoId(row) == title->id;
    }
    const auto comments = titleComments(ctx.catalog, *title, ctx.state);
    return detailItem(*title, watchPointOf(account, title->id), collected,
        static_cast<int64_t>(comments.size()));
}

Json getRemoteHistory(CommandContext &ctx, const Payload &p)
{
    const int64_t page = p.decimalInteger("page");
    const int64_t limit = p.decimalInteger("limit");
    // The reference leads to the stored account, so the rows are read in place, newest first as
    // putRemoteHistory leaves them.
    AccountState &account = ctx.state.requireSignedIn(ctx.command);
    Json list = Json::array();
    const auto [first, last] = pageRange(account.history.size(), page, limit);
    for (size_t i = first; i < last; ++i)
        list.push_back(account.history[i]);
    return Json{{"data", Json{{"list", std::move(list)}, {"total", account.history.size()}}}};
}

// Keeps one row per title, with the latest at the front. Both the title and the episode on the
// given line must exist; otherwise it throws before the history is changed.
Json putRemoteHistory(CommandContext &ctx, const Payload &p)
{
    const std::string vid = p.id("vid");
    const std::string play = p.text("play");
    const std::string part = p.text("part");
    const int64_t timePoint = p.integer("time_point");
    AccountState &account = ctx.state.requireSignedIn(ctx.command);
    const TitleData *title = ctx.catalog.title(vid);
    if (!title || !title->hasEpisode(play, part))
        throw CommandError("记录观看进度失败", ctx.command + ": no episode " + vid + "/" + play + "/" + part);
    // The old row has to go before the new one is inserted, or this would remove both. With rows
    // A, B, C, new progress on B gives B, A, C.
    std::erase_if(account.history, [&](const Json &row) { return rowVideoId(row) == title->id; });
    // A negative position is stored as 0. The explicit type is needed because std::max does not
    // accept an int and an int64_t together.
    account.history.insert(account.history.begin(), historyRow(*title, play, part, std::max<int64_t>(0, timePoint)));
    return Json{{"code", 20000}, {"msg", "ok"}};
}

} // namespace

void addCatalogCommands(CommandTable &table)
{
    // The flag is true for the three handlers that use ctx.state, for the account or its history,
    // and false for those that read only the catalogue.
    table["catalog.get_channels"] = {getChannels, false};
    table["catalog.get_banners"] = {getBanners, false};
    table["catalog.get_video_list"] = {getVideoList, false};
    table["catalog.get_channel_detail"] = {getChannelDetail, false};
    table["catalog.search_video"] = {searchVideo, false};
    table["catalog.get_video_detail"] = {getVideoDetail, true};
    table["catalog.get_remote_history"] = {getRemoteHistory, true};
    table["catalog.put_remote_history"] = {putRemoteHistory, true};
}

} // namespace devservice
