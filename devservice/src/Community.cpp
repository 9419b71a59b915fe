/*
 * Builds the discussion of a title and writes one page of it as JSON. titleComments turns the
 * posted comments held in ServiceState into DiscussionComment values and appends the made-up ones,
 * and commentReply cuts the page out of that list. The made-up part and the reply form are both
 * derived from hashes of the title's id, so a title shows the same catalogue comments in the same
 * form on each request. The functions take no lock themselves, so whoever passes the state must
 * already hold the one that protects it.
 */
#include "Community.h"

#include "ServiceState.h"

#include <algorithm>

namespace devservice {

namespace {

// 2025-03-01 20:00:00 +08:00, the catalogue's "now" for made-up comments.
constexpr int64_t kCatalogueNowSec = 1740830400;

std::vector<DiscussionComment> madeUpComments(const Catalog &catalog, const TitleData &title)
{
    const Json &users = catalog.community.at("users");
    const Json &texts = catalog.community.at("comments");
    const uint64_t seed = hashText("comments|" + title.id);
    // Gives 3 to 19 comments, 9 more for a title with hotDanmaku, and none for a title without
    // lines. With seed % 17 at 4 a hot title gets 3 + 4 + 9 = 16.
    const int count = title.lines.empty() ? 0 : static_cast<int>(3 + seed % 17) + (title.hotDanmaku ? 9 : 0);
    std::vector<DiscussionComment> out;
    int64_t when = kCatalogueNowSec - static_cast<int64_t>(seed % 7200);
    for (int i = 0; i < count; ++i) {
        const uint64_t r = mix64(seed + static_cast<uint64_t>(i));
        const Json &user = users[r % users.size()];
        DiscussionComment c;
        // The count stays below 100, so each title fills its own block of a hundred ids: seed %
        // 90000 at 12 and i at 3 give 1001203.
        c.id = std::to_string(1000000 + static_cast<int64_t>(seed % 90000) * 100 + i);
        c.userName = user.value("name", "");
        c.avatar = user.value("avatar", "");
        c.vip = user.value("vip", 0) != 0;
        c.text = texts[(r >> 8) % texts.size()].get<std::string>();
        c.createdSec = when;
        c.likes = static_cast<int64_t>((r >> 16) % 300);
        c.replies = static_cast<int64_t>((r >> 24) % 5 == 0 ? (r >> 28) % 12 : 0);
        // Testing i first also keeps the modulo below from dividing by an empty list's size.
        if (i > 0 && (r >> 32) % 4 == 0)
            c.replyTo = out[(r >> 36) % out.size()].userName;
        // Each step goes back at least ten minutes, which keeps the list newest first without
        // sorting.
        when -= static_cast<int64_t>(600 + (r >> 40) % 86400);
        out.push_back(std::move(c));
    }
    return out;
}

Json flatForm(const DiscussionComment &c)
{
    // An id that stoll accepts goes out as a number; one it rejects keeps its text form.
    Json id = c.id;
    try {
        id = std::stoll(c.id);
    } catch (...) {
    }
    return Json{{"id", id}, {"uname", c.userName}, {"pic_url", c.avatar}, {"comments", c.text},
        {"created_at", formatLocalTime(c.createdSec * 1000)}, {"last_name", c.replyTo}, {"hits", c.likes},
        {"total", c.replies}, {"isvip", c.vip ? 1 : 0}, {"islike", 0}};
}

Json nestedForm(const DiscussionComment &c)
{
    return Json{{"cid", "c" + c.id}, {"user", Json{{"nickname", c.userName}, {"avatar", c.avatar}}},
        {"content", c.text}, {"createdAt", c.createdSec}, {"reply_name", c.replyTo}, {"likes", c.likes},
        {"reply_total", c.replies}, {"isvip", c.vip ? "1" : "0"}, {"islike", false}};
}

} // namespace

std::vector<DiscussionComment> titleComments(const Catalog &catalog, const TitleData &title,
    const ServiceState &state)
{
    std::vector<DiscussionComment> all;
    if (const auto it = state.postedComments.find(title.id); it != state.postedComments.end()) {
        for (const auto &posted : it->second) {
            DiscussionComment c;
            c.id = firstText(posted, {"id"});
            c.userName = firstText(posted, {"user_name"});
            c.avatar = firstText(posted, {"avatar"});
            c.text = firstText(posted, {"text"});
            c.createdSec = firstInt(posted, {"created"});
            c.replyTo = firstText(posted, {"reply_to"});
            c.vip = firstInt(posted, {"vip"}) != 0;
            all.push_back(std::move(c));
        }
    }
    for (auto &c : madeUpComments(catalog, title))
        all.push_back(std::move(c));
    return all;
}

Json commentReply(const TitleData &title, const std::vector<DiscussionComment> &comments, int64_t page,
    int64_t limit)
{
    // The choice hangs on the title alone, not on the page, so a client paging through one title
    // never sees the form change halfway.
    const bool nested = hashText("form|" + title.id) % 3 == 0;
    Json items = Json::array();
    // A page past the end yields an empty list, while the count in the reply still covers all
    // comments.
    const auto [first, last] = pageRange(comments.size(), page, limit);
    for (size_t i = first; i < last; ++i)
        items.push_back(nested ? nestedForm(comments[i]) : flatForm(comments[i]));
    if (nested)
        return Json{{"count", comments.size()}, {"data", std::move(items)}};
    return Json{{"total", comments.size()}, {"page", page}, {"list", std::move(items)}};
}

} // namespace devservice
