// The "video." commands of the catalogue facade.
#include "services/CatalogService.h"

namespace tavik {

namespace {

// The counts these commands ask for; a longer reply is cut to them.
constexpr int kFavoritesLimit = 18;
constexpr int kCommentsLimit = 20;

// Takes pointers because an initializer_list of QString would copy its elements; the strings have
// to live through the call, as the coroutines' own parameters do. Stops at the first blank text,
// and an empty list gives false.
bool anyBlank(std::initializer_list<const QString *> texts)
{
    for (const QString *text : texts) {
        if (trimText(*text).isEmpty())
            return true;
    }
    return false;
}

} // namespace

QCoro::Task<PlayInfo> CatalogService::resolvePlay(QString videoId, QString part, QString play, RequestToken token)
{
    // Thrown inside a coroutine, so the caller meets the AppError when awaiting the task, not at
    // the call itself.
    if (anyBlank({&videoId, &play, &part}))
        throw AppError(QStringLiteral("播放接口缺少 id/play/part"));
    Json payload = Json::object();
    payload["id"] = utf8(videoId);
    payload["play"] = utf8(play);
    payload["part"] = utf8(part);
    payload["time"] = 0;
    payload["quality"] = "";
    payload["resolve"] = true;
    auto sent = send(QStringLiteral("video.play"), std::move(payload), std::move(token));
    const Json reply = co_await sent;
    // No success test comes first; parsePlayInfo receives the reply whatever its shape and has to
    // deal with a refusal itself.
    co_return parsePlayInfo(reply);
}

QCoro::Task<DanmakuCommentList> CatalogService::fetchInternalDanmaku(QString videoId, QString play, QString part,
                                                                     qint64 startTimeMs, qint64 endTimeMs)
{
    // The same missing texts that make resolvePlay throw give an empty list here, and no request
    // goes out.
    if (anyBlank({&videoId, &play, &part}))
        co_return DanmakuCommentList{};
    Json payload = Json::object();
    payload["type"] = "get";
    payload["id"] = utf8(videoId);
    payload["play"] = utf8(play);
    payload["part"] = utf8(part);
    payload["start_time"] = startTimeMs;
    payload["end_time"] = endTimeMs;
    // The workers hand back this command's comments already read.
    auto sent = m_transport(QStringLiteral("video.danmaku"), std::move(payload), RequestToken{});
    // Stays a BridgeReply instead of passing through replyJson, which keeps JSON alone and would
    // reduce ready comments to null.
    BridgeReply reply = co_await sent;
    co_return toDanmakuCommentList(std::move(reply), kDanmakuSourceInternal);
}

QCoro::Task<QList<HistoryItem>> CatalogService::fetchFavorites(qint64 page)
{
    // Runs the same request as the page call and drops everything but the items.
    auto loading = fetchFavoritesPage(page);
    co_return (co_await loading).items;
}

QCoro::Task<HistoryPage> CatalogService::fetchFavoritesPage(qint64 page)
{
    Json payload = Json::object();
    payload["type"] = "get";
    payload["page"] = page;
    payload["limit"] = kFavoritesLimit;
    auto sent = send(QStringLiteral("video.collect"), std::move(payload));
    Json reply = co_await sent;
    // The limit is both asked for and enforced: a reply of 25 rows is cut to 18 before
    // parseHistoryPage reads it.
    keepFirstListItems(reply, kFavoritesLimit);
    co_return parseHistoryPage(reply);
}

QCoro::Task<> CatalogService::setFavorite(bool collect, QString videoId)
{
    if (trimText(videoId).isEmpty())
        throw AppError(QStringLiteral("收藏接口缺少 vid"));
    Json payload = Json::object();
    // One command serves the whole favourites list: "put" adds, "del" removes, and the "get" of
    // fetchFavoritesPage reads.
    payload["type"] = collect ? "put" : "del";
    payload["vid"] = toIdValue(videoId);
    auto sent = send(QStringLiteral("video.collect"), std::move(payload));
    const Json reply = co_await sent;
    // The task carries no value, so this throw is how the caller learns of a refusal; the message
    // follows the direction, which lets a failed removal read differently from a failed addition.
    requireReplySuccess(reply, collect ? QStringLiteral("收藏失败") : QStringLiteral("取消收藏失败"));
}

QCoro::Task<CommentPage> CatalogService::fetchComments(QString videoId)
{
    // Reading with a blank id gives an empty page without a request, whereas postComment throws
    // for the same id.
    if (trimText(videoId).isEmpty())
        co_return CommentPage{};
    Json payload = Json::object();
    payload["type"] = "get";
    payload["vid"] = utf8(videoId);
    // The page is fixed, so at most the first 20 comments can be had through this method.
    payload["page"] = 1;
    payload["limit"] = kCommentsLimit;
    auto sent = send(QStringLiteral("video.comment"), std::move(payload));
    Json reply = co_await sent;
    keepFirstListItems(reply, kCommentsLimit);
    co_return parseCommentPage(reply);
}

QCoro::Task<> CatalogService::postComment(QString text, QString videoId, QString replyToId)
{
    if (trimText(videoId).isEmpty())
        throw AppError(QStringLiteral("评论接口缺少 vid"));
    // The id was checked first, so when both are missing the viewer is told about the id. The
    // trimmed text is what gets sent.
    const QString comment = trimText(text);
    if (comment.isEmpty())
        throw AppError(QStringLiteral("请输入评论"));
    Json payload = Json::object();
    payload["type"] = "put";
    payload["vid"] = toIdValue(videoId);
    payload["comments"] = comment.toStdString();
    // A blank reply target is sent as the number 0, any other goes through toIdValue. Writing
    // Json(0) instead of a bare 0 gives both branches of the conditional a JSON value.
    payload["last_id"] = trimText(replyToId).isEmpty() ? Json(0) : toIdValue(replyToId);
    payload["dots"] = "";
    payload["uuid"] = "";
    auto sent = send(QStringLiteral("video.comment"), std::move(payload));
    const Json reply = co_await sent;
    // Tested here rather than by requireReplySuccess, which would attach the text form of the
    // whole reply; this way an object reply contributes just its "message" or "msg" as the detail.
    if (!isReplySuccessful(reply)) {
        // The service explains a refused comment in its message.
        const QString detail = reply.is_object() ? readFirstText(reply, {"message", "msg"}) : readText(reply);
        throw AppError(QStringLiteral("评论失败"), detail);
    }
}

QCoro::Task<> CatalogService::reportVideoProblem(QString text, QString videoId, QString part, QString play,
                                                 QString userId)
{
    // `userId` is left out of the test, so a report without one still goes out with "uid" as empty
    // text.
    if (anyBlank({&videoId, &play, &part}))
        throw AppError(QStringLiteral("反馈接口缺少 vid/play/part"));
    const QString remark = trimText(text);
    if (remark.isEmpty())
        throw AppError(QStringLiteral("请填写反馈内容"));
    Json payload = Json::object();
    payload["uid"] = utf8(userId);
    payload["vid"] = utf8(videoId);
    payload["play"] = utf8(play);
    payload["part"] = utf8(part);
    // The remark is wrapped in fixed text, so "abc" goes out starting with " abc -------------".
    // The test for an empty remark has to come before this, since the wrapped text is never blank.
    payload["remark"] = (QStringLiteral(" ") + remark + QStringLiteral(" ------------- 报错信息： @device -------------"))
                            .toStdString();
    auto sent = send(QStringLiteral("video.report"), std::move(payload));
    const Json reply = co_await sent;
    requireReplySuccess(reply, QStringLiteral("反馈失败"));
}

} // namespace tavik
