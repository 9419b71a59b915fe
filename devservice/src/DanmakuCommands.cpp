// Bullet comments: the service's own per minute ("video.danmaku") and the
// outside danmaku service ("danmaku.*"). Both are made up from the phrase list,
// the same every time for the same episode and minute.
#include "Commands.h"

#include <cmath>

namespace devservice {

namespace {

// Holds references into the catalogue, so it must not outlive the Catalog it was made from.
struct Palette {
    const Json &phrases;
    const Json &colors;
};

Palette palette(const Catalog &catalog)
{
    const Json &d = catalog.community.at("danmaku");
    return {d.at("phrases"), d.at("colors")};
}

// Milliseconds become seconds with three decimals, so 83456 gives "83.456".
std::string pTime(int64_t ms)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(ms) / 1000.0);
    return buf;
}

// The text lives in the caller's buffer, which must last as long as the returned pointer is used.
// Masking to 24 bits keeps the result at seven characters plus the terminator, exactly the eight
// bytes available: 255 gives "#0000ff".
char *hexColor(int64_t color, char (&buf)[8])
{
    std::snprintf(buf, sizeof buf, "#%06llx", static_cast<unsigned long long>(color & 0xFFFFFF));
    return buf;
}

// One internal comment in one of the three forms the service mixes.
Json internalComment(int form, const std::string &id, int64_t number, int64_t timeMs, const std::string &text, int64_t color,
    int kind)
{
    // kind: 0 scrolling, 1 top, 2 bottom
    if (form == 0) {
        // The "p" form numbers its modes differently from the other two forms: top is 5, bottom is
        // 4 and scrolling is 1.
        const int pMode = kind == 1 ? 5 : kind == 2 ? 4 : 1;
        return Json{{"cid", id}, {"p", pTime(timeMs) + "," + std::to_string(pMode) + "," + std::to_string(color)},
            {"m", text}};
    }
    const int mode = kind == 1 ? 1 : kind == 2 ? 2 : 0;
    if (form == 1) {
        char buf[8];
        // Here the content is JSON text inside a JSON string, so a client has to parse it a second
        // time to reach the text, color and mode.
        return Json{{"id", number}, {"time_ms", timeMs},
            {"content", dumpCompact(Json{{"content", text}, {"color", hexColor(color, buf)}, {"mode", mode}})}};
    }
    return Json{{"overlay_key", id}, {"time", static_cast<double>(timeMs) / 1000.0}, {"text", text},
        {"color", color}, {"mode", mode}};
}

Json videoDanmaku(CommandContext &ctx, const Payload &p)
{
    const std::string type = p.text("type");
    // A put is acknowledged without being stored, so it doesn't show up in a later get.
    if (type == "put")
        return Json{{"code", 0}, {"msg", "弹幕已发送"}};
    if (type != "get")
        p.reject("type", " get 或 put");
    const std::string id = p.id("id");
    const std::string play = p.text("play");
    const std::string part = p.text("part");
    const int64_t start = p.integer("start_time");
    const int64_t end = p.integer("end_time");
    if (end < start)
        p.reject("end_time", "不小于 start_time 的整数");
    const TitleData *title = ctx.catalog.title(id);
    Json list = Json::array();
    const int64_t durationMs = ctx.catalog.clipSeconds * 1000LL;
    // An unknown title or episode isn't an error; the reply just carries an empty list.
    if (title && title->hasEpisode(play, part)) {
        const Palette pal = palette(ctx.catalog);
        const Json &perMinute = ctx.catalog.community.at("danmaku").at("per_minute");
        // Only the first part of the title's first line gets the hot amount; its other episodes
        // get the normal range.
        const bool hot = title->hotDanmaku && title->lines.front().parts.front() == part;
        // Starts with the minute that contains start and stops at the window's end or the clip's
        // end, whichever comes first. A window of 90000 to 150000 visits minutes 1 and 2, and the
        // time check inside the loop trims both.
        for (int64_t minute = std::max<int64_t>(0, start / 60000); minute * 60000 < std::min(end, durationMs);
             ++minute) {
            // The seed leaves out start and end, so two overlapping windows agree on the comments
            // of a minute they share.
            const uint64_t seed = hashText(title->id + "|" + part + "|" + std::to_string(minute));
            const int64_t low = perMinute.value<int64_t>("min", 24);
            const int64_t high = std::max(low, perMinute.value<int64_t>("max", 64));
            // The range includes both ends: with 24 and 64 the modulus is 41, and a remainder of
            // 10 gives 34 comments. Raising high to at least low above keeps the modulus from
            // reaching zero.
            const int64_t count = hot ? perMinute.value<int64_t>("hot", 320) : low + int64_t(seed % uint64_t(high - low + 1));
            for (int64_t i = 0; i < count; ++i) {
                const uint64_t r = mix64(seed ^ uint64_t(i) * 0x9E37ull);
                const int64_t t = minute * 60000 + int64_t(r % 60000);
                // The window includes start but not end, so adjacent windows neither repeat nor
                // lose a comment. Skipping inside the loop, rather than lowering the count, keeps
                // i and the ids built from it the same for any window.
                if (t < start || t >= end || t >= durationMs)
                    continue;
                const std::string cid = "dm" + title->id + "-" + std::to_string(minute) + "-" + std::to_string(i);
                // Of twenty rolls, 0 and 1 become top comments, 2 becomes a bottom one and the
                // rest scroll.
                const int kindRoll = int((r >> 36) % 20);
                // Title, minute and index take separate decimal places: a title part of 42, minute
                // 3 and index 7 give 420030007. This holds while a minute has fewer than 10000
                // comments and a clip fewer than 1000 minutes.
                const int64_t number = int64_t(hashText(title->id) % 100000) * 10000000 + minute * 10000 + i;
                Json c = internalComment(int(i % 3), cid, number, t, pal.phrases[(r >> 20) % pal.phrases.size()],
                    pal.colors[(r >> 28) % pal.colors.size()].get<int64_t>(), kindRoll < 2 ? 1 : kindRoll == 2 ? 2 : 0);
                // The copy has to be added before the move below empties c. A normal minute of up
                // to 64 comments repeats just index 5, while a hot one of 320 repeats 5, 102, 199
                // and 296.
                if (i % 97 == 5)
                    list.push_back(c); // the service repeats an entry now and then
                list.push_back(std::move(c));
            }
        }
    }
    // The wrapping depends on the id and the starting minute, so one title can answer in different
    // shapes as playback moves on, yet a repeated request gets the same one. Starts of 61000 and
    // 119000 both fall in minute 1 and share a shape.
    switch (hashText(id + std::to_string(start / 60000)) % 3) {
    case 0:
        return Json{{"code", 0}, {"data", Json{{"list", std::move(list)}}}};
    case 1:
        return Json{{"list", std::move(list)}};
    default:
        return list;
    }
}

Json searchExternal(CommandContext &ctx, const Payload &p)
{
    const std::string keyword = foldTitle(trim(p.text("keyword")));
    Json animes = Json::array();
    // An empty keyword would be found in every title, so it is answered with no hits instead.
    if (!keyword.empty()) {
        for (const auto &a : ctx.catalog.animes) {
            const std::string folded = foldTitle(a.title);
            // A match in either direction counts, so a keyword that holds the whole title plus
            // extra words still finds it.
            if (folded.find(keyword) == std::string::npos && keyword.find(folded) == std::string::npos)
                continue;
            // Works on a copy because the catalogue is shared and read-only. The erased members
            // are the catalogue's own settings and must not reach the client.
            Json entry = a.entry;
            for (const char *internal : {"episode_title_prefix", "comments_per_episode", "overrides", "episode_titles"})
                entry.erase(internal);
            animes.push_back(std::move(entry));
        }
    }
    return Json{{"errorCode", 0}, {"success", true}, {"hasMore", false}, {"animes", std::move(animes)}};
}

Json externalEpisodes(CommandContext &ctx, const Payload &p)
{
    const int64_t animeId = p.integer("anime_id");
    // The value isn't used; the episodes are found by anime_id alone.
    p.text("anime_title");
    Json episodes = Json::array();
    if (const ExternalAnimeData *anime = ctx.catalog.anime(animeId)) {
        // One anime keeps one member naming for all its episodes: id 7 leaves remainder 1 and so
        // uses id, title and number.
        const int form = int(anime->id % 3);
        for (const auto &e : anime->episodes) {
            if (form == 0)
                episodes.push_back(Json{{"episodeId", e.id}, {"episodeTitle", e.title},
                    {"episodeNumber", std::to_string(e.number)}});
            else if (form == 1)
                episodes.push_back(Json{{"id", e.id}, {"title", e.title}, {"number", e.number}});
            else
                episodes.push_back(Json{{"id", std::to_string(e.id)}, {"name", e.title}, {"sort", e.number}});
        }
    }
    return Json{{"success", true}, {"episodes", std::move(episodes)}};
}

Json externalComments(CommandContext &ctx, const Payload &p)
{
    const int64_t episodeId = p.integer("episode_id");
    Json items = Json::array();
    if (const ExternalEpisodeData *episode = ctx.catalog.episode(episodeId)) {
        const Palette pal = palette(ctx.catalog);
        // Keeps comments out of the clip's last second, and the lower bound keeps the modulo below
        // from dividing by zero. A 60 second clip gives 59000, so times run from 0 to 58999.
        const int64_t span = std::max<int64_t>(1000, ctx.catalog.clipSeconds * 1000LL - 1000);
        for (int i = 0; i < episode->comments; ++i) {
            const uint64_t r = mix64(uint64_t(episodeId) * 131 + uint64_t(i));
            const int roll = int((r >> 40) % 25);
            const int mode = roll == 0 ? 5 : roll == 1 ? 4 : 1;
            // The id has room for 100000 comments per episode: episode 12 with index 3 gives
            // 1200003.
            items.push_back(Json{{"cid", episodeId * 100000 + i},
                {"p", pTime(int64_t(r % uint64_t(span))) + "," + std::to_string(mode) + ","
                        + std::to_string(pal.colors[(r >> 28) % pal.colors.size()].get<int64_t>()) + ",[tavik]"
                        + std::to_string((r >> 8) % 100000)},
                {"m", pal.phrases[(r >> 20) % pal.phrases.size()]}});
        }
    }
    // Braced initialisers are evaluated left to right, so the size is read before the list is
    // moved away.
    return Json{{"count", items.size()}, {"items", std::move(items)}};
}

} // namespace

// All four are registered as not stateful, so they run without the state lock and must not touch
// ctx.state.
void addDanmakuCommands(CommandTable &table)
{
    table["video.danmaku"] = {videoDanmaku, false};
    table["danmaku.search_external"] = {searchExternal, false};
    table["danmaku.get_external_episodes"] = {externalEpisodes, false};
    table["danmaku.get_external_comments"] = {externalComments, false};
}

} // namespace devservice
