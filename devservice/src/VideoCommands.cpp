// video.*: play sources, favourites, discussion and problem reports.
#include "Commands.h"
#include "Community.h"
#include "MediaServer.h"
#include "VideoJson.h"

#include <algorithm>

namespace devservice {

namespace {

// The addresses carry a signed-looking query like the real CDN's; the server
// ignores it, but the client must keep it out of its logs.
std::string signedQuery(const std::string &path, const std::string &quality)
{
    // The expiry lies six hours ahead and is part of the hashed text, so the signature changes
    // with the second in which the address is made.
    const int64_t expires = nowMs() / 1000 + 6 * 3600;
    // Sixteen hex digits and the terminating zero.
    char sign[17];
    std::snprintf(sign, sizeof sign, "%016llx",
        static_cast<unsigned long long>(hashText(path + "|" + std::to_string(expires))));
    return "?auth_key=" + std::to_string(expires) + "-0-0-" + sign + "&q=" + quality;
}

std::string clipAddress(MediaServer &media, const std::string &clip, const std::string &quality)
{
    // The path is the same for every quality, which appears only in the query, so the 1080P, 720P
    // and 480P entries all lead to the same clip.
    const std::string path = "/media/" + clip + ".mp4";
    return media.base() + path + signedQuery(path, quality);
}

// The list entries name the same things differently: the address is url, play_url or playUrl, and
// the headers come as an object, as compact JSON text, or under lua_header beside an empty object.
// A reader of this reply has to cope with each form.
Json playSources(CommandContext &ctx, const TitleData &title, const std::string &part)
{
    const std::string clip = title.clipFor(part, ctx.catalog.defaultClip);
    const Json headers = ctx.media.mediaHeaders();
    if (title.channel == 4) {
        // Shorts come back as one bare source, named only by its codec.
        return Json{{"url", clipAddress(ctx.media, clip, "720")}, {"headers", headers}, {"type", "mp4"},
            {"name", "H264"}, {"duration", ctx.catalog.clipSeconds}};
    }
    Json best{{"name", "HEVC"}, {"resolution", "1080P"}, {"url", clipAddress(ctx.media, clip, "1080")},
        {"type", "mp4"}, {"headers", headers}};
    if (title.charge)
        best["vip_type"] = 2;
    else
        best["vip"] = 1;
    Json list = Json::array({std::move(best),
        Json{{"title", "720P"}, {"play_url", clipAddress(ctx.media, clip, "720")}, {"type", "mp4"},
            {"headers", dumpCompact(headers)}},
        Json{{"quality", "480P"}, {"playUrl", clipAddress(ctx.media, clip, "480")}, {"type", "mp4"},
            {"headers", Json::object()}, {"lua_header", headers}}});
    // Index 1 selects 720P in the three-entry list. When the HLS entry is put in front, the
    // default moves to it and also changes from a number to the text "0".
    Json defaultIndex = 1;
    if (title.hls.count(clip)) {
        const std::string path = "/media/hls/" + clip + "/index.m3u8";
        list.insert(list.begin(), Json{{"label", "HLS 自适应"},
                                      {"url", ctx.media.base() + path + signedQuery(path, "auto")},
                                      {"type", "hls"}, {"headers", headers}});
        defaultIndex = "0";
    }
    return Json{{"list", std::move(list)}, {"default", defaultIndex}, {"duration", ctx.catalog.clipSeconds}};
}

// An unknown title and an unknown episode are both thrown as errors, unlike collect and report,
// which answer an unknown title with code 404 in a normal reply.
Json play(CommandContext &ctx, const Payload &p)
{
    const std::string id = p.id("id");
    const std::string line = p.text("play");
    const std::string part = p.text("part");
    p.integer("time");
    p.text("quality");
    p.flag("resolve");
    const TitleData *title = ctx.catalog.title(id);
    if (!title)
        throw CommandError("影片不存在或已下架", ctx.command + ": id=" + id);
    if (!title->hasEpisode(line, part))
        throw CommandError("该剧集暂无播放源", ctx.command + ": no episode " + line + "/" + part + " in " + id);
    return playSources(ctx, *title, part);
}

Json collect(CommandContext &ctx, const Payload &p)
{
    const std::string type = p.text("type");
    if (type == "get") {
        const int64_t page = p.integer("page");
        const int64_t limit = p.integer("limit");
        AccountState &account = ctx.state.requireSignedIn(ctx.command);
        Json list = Json::array();
        // Only rows from first up to, but not including, last are copied, while total below still
        // counts the whole list.
        const auto [first, last] = pageRange(account.favorites.size(), page, limit);
        for (size_t i = first; i < last; ++i)
            list.push_back(account.favorites[i]);
        return Json{{"code", 0}, {"data", Json{{"list", std::move(list)}, {"total", account.favorites.size()}}}};
    }
    if (type != "put" && type != "del")
        p.reject("type", " get、put 或 del");
    const std::string vid = p.id("vid");
    AccountState &account = ctx.state.requireSignedIn(ctx.command);
    const TitleData *title = ctx.catalog.title(vid);
    if (!title)
        return Json{{"code", 404}, {"msg", "影片不存在或已下架"}};
    // Removing the title first serves both actions: put then adds it at the front without a
    // duplicate, and del is done. Deleting a title that was not a favourite therefore succeeds as
    // well.
    std::erase_if(account.favorites, [&](const Json &row) { return rowVideoId(row) == title->id; });
    if (type == "put") {
        account.favorites.insert(account.favorites.begin(), favoriteRow(*title));
        return Json{{"code", 20000}, {"status", "collected"}, {"msg", "收藏成功"}};
    }
    return Json{{"code", 0}, {"status", "success"}, {"msg", "已取消收藏"}};
}

// Reading comments needs no sign-in. Posting checks the type and last_id first, then the sign-in,
// the title, and last of all whether the text is empty, so the first failing check decides the
// answer.
Json comment(CommandContext &ctx, const Payload &p)
{
    const std::string type = p.text("type");
    const std::string vid = p.id("vid");
    const TitleData *title = ctx.catalog.title(vid);
    if (type == "get") {
        const int64_t page = p.integer("page");
        const int64_t limit = p.integer("limit");
        if (!title)
            throw CommandError("影片不存在或已下架", ctx.command + ": vid=" + vid);
        // Out-of-range paging is corrected and not refused: page 0 becomes 1, and a limit of 200
        // becomes 50.
        return commentReply(*title, titleComments(ctx.catalog, *title, ctx.state), std::max<int64_t>(page, 1),
            std::clamp<int64_t>(limit, 1, 50));
    }
    if (type != "put")
        p.reject("type", " get 或 put");
    const std::string text = trim(p.text("comments"));
    const Json *lastId = p.member("last_id");
    if (!lastId || !(lastId->is_number_integer() || lastId->is_string()))
        p.reject("last_id", "整数或文本");
    p.text("dots");
    p.text("uuid");
    AccountState &account = ctx.state.requireSignedIn(ctx.command);
    if (!title)
        return Json{{"code", 404}, {"msg", "影片不存在或已下架"}};
    if (text.empty())
        return Json{{"code", 400}, {"message", "评论内容不能为空"}};
    std::string replyTo;
    // Both accepted types end up as text, so the number 0 and the text "0" alike mean that the
    // comment is not a reply.
    const std::string replied = lastId->is_string() ? trim(lastId->get<std::string>())
                                                    : std::to_string(lastId->get<int64_t>());
    if (replied != "0" && !replied.empty()) {
        // A comment with id 12 is matched by "12" and by "c12". If nothing matches, replyTo stays
        // empty and the comment is still posted.
        for (const auto &c : titleComments(ctx.catalog, *title, ctx.state)) {
            if (c.id == replied || "c" + c.id == replied)
                replyTo = c.userName;
        }
    }
    // The sequence is shared with nextId, so orders leave gaps between comment ids. The first id
    // in a fresh state is 5000001.
    const std::string id = std::to_string(5000000 + ++ctx.state.sequence);
    // Indexing the map creates the title's list on its first comment; inserting at the front keeps
    // the newest first.
    ctx.state.postedComments[title->id].insert(ctx.state.postedComments[title->id].begin(),
        Json{{"id", id}, {"user_name", account.profile.value("user_name", account.email)},
            {"avatar", account.profile.value("pic_url", "")}, {"text", text}, {"created", nowMs() / 1000},
            {"reply_to", replyTo}, {"vip", 0}});
    return Json{{"code", 0}, {"status", "ok"}, {"message", "评论成功"}, {"id", id}};
}

// The report is checked and acknowledged but not stored, and no sign-in is asked for here.
Json report(CommandContext &ctx, const Payload &p)
{
    p.text("uid");
    const std::string vid = p.id("vid");
    p.text("play");
    p.text("part");
    const std::string remark = trim(p.text("remark"));
    if (!ctx.catalog.title(vid))
        return Json{{"code", 404}, {"msg", "影片不存在或已下架"}};
    if (remark.empty())
        return Json{{"code", 400}, {"msg", "反馈内容不能为空"}};
    return Json{{"code", 20000}, {"msg", "感谢反馈，我们会尽快处理"}};
}

} // namespace

void addVideoCommands(CommandTable &table)
{
    table["video.play"] = {play, false};
    table["video.collect"] = {collect, true};
    table["video.comment"] = {comment, true};
    table["video.report"] = {report, false};
}

} // namespace devservice
