/*
 * Turns typed catalogue, membership and outside-danmaku calls into named commands with a JSON
 * payload, and turns the replies back into model values. A typical method checks or trims its
 * arguments, fills the payload, awaits `send` and passes the reply to a reader, first cutting the
 * list where it asked for a limit. Unusable input ends quietly in the searches, the external
 * lookups and the progress report, whereas the two order methods throw AppError. The transport
 * given at construction is the one member the calls share, and no method needs another to have run
 * first.
 */
#include "services/CatalogService.h"

#include <algorithm>
#include <limits>

namespace tavik {

namespace {

// The comparison with this text is case-sensitive, so "Default" would be sent as a filter value of
// its own.
const QString kDefaultChoice = QStringLiteral("default");
// The counts these commands ask for; a longer reply is cut to them.
constexpr int kSearchLimit = 22;
constexpr int kVipRecordLimit = 10;

// A list filter: trimmed, and only when given, not "default" and not blank.
void putFilter(Json &payload, const char *key, const std::optional<QString> &value)
{
    // Must leave before the dereference below, which is undefined for an empty optional.
    if (!value)
        return;
    // Trimming comes before both tests, so " default " is dropped like "default", and " 2024 " is
    // sent as "2024".
    const QString text = trimText(*value);
    if (text.isEmpty() || text == kDefaultChoice)
        return;
    // Operator [] creates the key, so it is reached just for a text that will be sent; a skipped
    // filter leaves no key behind rather than an empty one.
    payload[key] = text.toStdString();
}

// The member of an object reply that holds the list, else the reply itself.
const Json &listHolder(const Json &reply, std::string_view member)
{
    // Hands back a reference, not a copy, so the caller has to keep `reply` alive while the list
    // is read. With member "animes", {"animes": [a, b]} gives the inner array, and a bare [a, b]
    // gives itself.
    return reply.is_object() ? jsonMember(reply, member) : reply;
}

} // namespace

CatalogService::CatalogService(CommandTransport transport)
    : m_transport(std::move(transport))
{
}

CatalogService &CatalogService::instance()
{
    // C++ runs this initialiser once even when several threads arrive together. Holding a pointer
    // rather than an object means no destructor runs at exit, so a coroutine still in flight then
    // does not meet a destroyed transport.
    static CatalogService *service = new CatalogService();
    return *service;
}

QCoro::Task<Json> CatalogService::send(QString command, Json payload, RequestToken token)
{
    // This is a plain function that returns sendForJson's task. That coroutine holds `m_transport`
    // by reference, so the service has to outlive the returned task; command, payload and token
    // are moved into it.
    return sendForJson(m_transport, std::move(command), std::move(payload), std::move(token));
}

QCoro::Task<QList<Channel>> CatalogService::fetchChannels(RequestToken token)
{
    // QCoro::Task starts running when it is called, so the transport is invoked before the
    // co_await below; the await then yields the reply or rethrows the error.
    auto sent = send(QStringLiteral("catalog.get_channels"), Json::object(), std::move(token));
    const Json reply = co_await sent;
    QList<Channel> channels = readObjectItems<Channel>(reply, parseChannel, [](const Channel &c) {
        return c.id != 0 && !c.name.isEmpty();
    });
    // Channels of equal order keep the service's order.
    std::stable_sort(channels.begin(), channels.end(),
                     [](const Channel &a, const Channel &b) { return a.order < b.order; });
    co_return channels;
}

QCoro::Task<QList<VideoInfo>> CatalogService::fetchBanners(QString channel, RequestToken token)
{
    Json payload = Json::object();
    payload["channel"] = utf8(channel);
    auto sent = send(QStringLiteral("catalog.get_banners"), std::move(payload), std::move(token));
    const Json reply = co_await sent;
    // Banners name their title by "vid" and "vname".
    const auto readBanner = [](const Json &item) {
        // The item is const, so the aliases are laid onto a copy: {"vid": 7, "vname": "A"} is
        // parsed as if it also held "id": 7 and "name": "A". A present alias replaces an existing
        // "id" or "name"; without one the item's own value stays.
        Json copy = item;
        if (const Json &vid = jsonMember(item, "vid"); !vid.is_null())
            copy["id"] = vid;
        // Both aliases are looked up in `item`, not in `copy`, so adding a key to the copy cannot
        // disturb the value being referred to.
        if (const Json &vname = jsonMember(item, "vname"); !vname.is_null())
            copy["name"] = vname;
        return parseVideoInfo(copy);
    };
    // The id test sees the parsed value, after the alias was applied, so a banner that names its
    // title by "vid" alone can pass it.
    co_return readObjectItems<VideoInfo>(reply, readBanner, [](const VideoInfo &v) { return !v.id.isEmpty(); });
}

QCoro::Task<QList<VideoInfo>> CatalogService::fetchVideoList(VideoListQuery query, RequestToken token)
{
    Json payload = Json::object();
    // Channel, page and limit travel as JSON numbers in this command, while searchVideos and the
    // remote history send page and limit as decimal text. Keep the form that belongs to the
    // command when changing a payload.
    payload["channel"] = query.channel;
    payload["page"] = query.page;
    payload["limit"] = query.limit;
    putFilter(payload, "sort", query.sort);
    putFilter(payload, "type", query.type);
    putFilter(payload, "area", query.area);
    putFilter(payload, "year", query.year);
    // "charge" goes as given: an empty charge is a choice of its own.
    if (query.charge && *query.charge != kDefaultChoice)
        payload["charge"] = utf8(*query.charge);
    auto sent = send(QStringLiteral("catalog.get_video_list"), std::move(payload), std::move(token));
    Json reply = co_await sent;
    // The reply is not const because it is shortened in place. The same `query.limit` is sent and
    // used for the cut, so the two cannot drift apart.
    keepFirstListItems(reply, query.limit);
    co_return parseVideoList(reply);
}

QCoro::Task<std::optional<ChannelOptions>> CatalogService::fetchChannelOptions(qint64 channelId, RequestToken token)
{
    Json payload = Json::object();
    // The id goes as decimal text, so channel 12 is sent as "12", unlike the numeric "channel" of
    // the title list.
    payload["id"] = std::to_string(channelId);
    auto sent = send(QStringLiteral("catalog.get_channel_detail"), std::move(payload), std::move(token));
    const Json reply = co_await sent;
    // A reply that is not an object, null included, gives std::nullopt, so callers can tell no
    // answer from options that are merely empty.
    co_return readIfObject(reply, parseChannelOptions);
}

QCoro::Task<QList<VideoInfo>> CatalogService::searchVideos(QString keyword, RequestToken token)
{
    // The trimmed copy is both what is tested and what is sent, so " abc " searches for "abc".
    const QString key = trimText(keyword);
    if (key.isEmpty())
        co_return QList<VideoInfo>{};
    Json payload = Json::object();
    payload["key"] = key.toStdString();
    // The page is fixed, so a caller gets at most the first 22 titles and has no way to ask for
    // the next ones.
    payload["page"] = "1";
    payload["limit"] = std::to_string(kSearchLimit);
    auto sent = send(QStringLiteral("catalog.search_video"), std::move(payload), std::move(token));
    Json reply = co_await sent;
    keepFirstListItems(reply, kSearchLimit);
    co_return parseVideoList(reply);
}

QCoro::Task<std::optional<VideoInfo>> CatalogService::fetchVideoDetail(QString videoId)
{
    Json payload = Json::object();
    payload["id"] = utf8(videoId);
    // Without a token argument `send` falls back to a default RequestToken, so the caller has no
    // handle for giving up on this read.
    auto sent = send(QStringLiteral("catalog.get_video_detail"), std::move(payload));
    const Json reply = co_await sent;
    co_return readIfObject(reply, parseVideoInfo);
}

QCoro::Task<QList<HistoryItem>> CatalogService::fetchRemoteHistory(qint64 limit, qint64 page)
{
    // Shares the page request and keeps just its items; a caller that needs the row count has to
    // use fetchRemoteHistoryPage.
    auto loading = fetchRemoteHistoryPage(limit, page);
    co_return (co_await loading).items;
}

QCoro::Task<HistoryPage> CatalogService::fetchRemoteHistoryPage(qint64 limit, qint64 page)
{
    Json payload = Json::object();
    payload["page"] = std::to_string(page);
    payload["limit"] = std::to_string(limit);
    auto sent = send(QStringLiteral("catalog.get_remote_history"), std::move(payload));
    Json reply = co_await sent;
    // The parser sees the list after the cut, so whatever it counts is counted on the shortened
    // list.
    keepFirstListItems(reply, limit);
    co_return parseHistoryPage(reply);
}

QCoro::Task<> CatalogService::reportWatchProgress(QString videoId, QString play, QString part, qint64 seconds)
{
    // Missing texts and short positions end the call quietly instead of throwing. 9 seconds sends
    // nothing, 10 seconds is sent as 10000, and a negative position falls under the same test.
    if (trimText(videoId).isEmpty() || trimText(play).isEmpty() || trimText(part).isEmpty() || seconds < 10)
        co_return;
    Json payload = Json::object();
    payload["vid"] = toIdValue(videoId);
    payload["play"] = utf8(play);
    payload["part"] = utf8(part);
    // Clamped first: a wild position must not overflow into a negative time.
    constexpr qint64 kMaxSeconds = std::numeric_limits<qint64>::max() / 1000;
    // Seconds become milliseconds: 75 is sent as 75000. Above 9223372036854775 seconds the value
    // is held there, and its product 9223372036854775000 still fits in a qint64. The constant is a
    // qint64 because std::min needs both arguments to be of one type.
    payload["time_point"] = std::min(seconds, kMaxSeconds) * 1000;
    auto sent = send(QStringLiteral("catalog.put_remote_history"), std::move(payload));
    // The reply's content is not looked at, but an error thrown by the transport still reaches the
    // caller through this await.
    co_await sent;
}

// Membership.

QCoro::Task<QList<VipPlan>> CatalogService::fetchVipPlans()
{
    Json payload = Json::object();
    // The plans and the records share the "user.vip" command; "action" decides which of the two
    // comes back.
    payload["action"] = "list";
    auto sent = send(QStringLiteral("user.vip"), std::move(payload));
    const Json reply = co_await sent;
    co_return readObjectItems<VipPlan>(reply, readVipPlan,
                                       [](const VipPlan &plan) { return plan.id != 0 && plan.status == 1; });
}

QCoro::Task<QList<VipRecord>> CatalogService::fetchVipRecords()
{
    Json payload = Json::object();
    payload["action"] = "record";
    payload["page"] = 1;
    payload["limit"] = kVipRecordLimit;
    auto sent = send(QStringLiteral("user.vip"), std::move(payload));
    Json reply = co_await sent;
    // The cut comes before items that are not objects are skipped, so a reply of 12 entries with
    // one such item among its first ten gives nine records, not ten.
    keepFirstListItems(reply, kVipRecordLimit);
    co_return readObjectItems<VipRecord>(reply, readVipRecord);
}

QCoro::Task<PaymentOrder> CatalogService::createVipOrder(qint64 planId)
{
    // Zero means that no plan was chosen; throwing here keeps a request that would create an order
    // from being sent.
    if (planId == 0)
        throw AppError(QStringLiteral("会员套餐为空"));
    Json extend = Json::object();
    extend["vip_id"] = planId;
    extend["v_id"] = 0;
    extend["player"] = "";
    extend["part"] = "";
    Json payload = Json::object();
    payload["action"] = "create";
    payload["type"] = 1;
    payload["extend"] = std::move(extend);
    auto sent = send(QStringLiteral("user.order_create"), std::move(payload));
    const Json reply = co_await sent;
    // Has to come before the read: a refused order throws with the reply's text as detail instead
    // of being taken for a PaymentOrder.
    requireReplySuccess(reply, QStringLiteral("订单创建失败"));
    co_return readPaymentOrder(reply);
}

QCoro::Task<OrderStatus> CatalogService::queryOrderStatus(QString orderNo)
{
    const QString number = trimText(orderNo);
    if (number.isEmpty())
        throw AppError(QStringLiteral("订单状态查询缺少订单号"));
    Json payload = Json::object();
    payload["action"] = "search";
    payload["order_no"] = number.toStdString();
    payload["api"] = "vip";
    // The lookup uses the same command as the creation, and "action" set to "search" is what keeps
    // it from being a "create" request.
    auto sent = send(QStringLiteral("user.order_create"), std::move(payload));
    const Json reply = co_await sent;
    // Unlike createVipOrder, this does not put the reply through requireReplySuccess; what it says
    // about the order is left to readOrderStatus.
    co_return readOrderStatus(reply);
}

// Outside danmaku service.

QCoro::Task<QList<ExternalAnime>> CatalogService::searchExternalAnime(QString keyword, RequestToken token)
{
    const QString key = trimText(keyword);
    if (key.isEmpty())
        co_return QList<ExternalAnime>{};
    Json payload = Json::object();
    payload["keyword"] = key.toStdString();
    auto sent = send(QStringLiteral("danmaku.search_external"), std::move(payload), std::move(token));
    const Json reply = co_await sent;
    co_return readObjectItems<ExternalAnime>(listHolder(reply, "animes"), parseExternalAnime,
                                             [](const ExternalAnime &a) { return a.isUsable(); });
}

QCoro::Task<QList<ExternalEpisode>> CatalogService::fetchExternalEpisodes(ExternalAnime anime)
{
    // Zero and negative ids give an empty list without a request.
    if (anime.id < 1)
        co_return QList<ExternalEpisode>{};
    Json payload = Json::object();
    payload["anime_id"] = anime.id;
    payload["anime_title"] = utf8(anime.title);
    auto sent = send(QStringLiteral("danmaku.get_external_episodes"), std::move(payload));
    const Json reply = co_await sent;
    co_return readObjectItems<ExternalEpisode>(listHolder(reply, "episodes"), parseExternalEpisode,
                                               [](const ExternalEpisode &e) { return e.isUsable(); });
}

QCoro::Task<DanmakuCommentList> CatalogService::fetchExternalComments(ExternalEpisode episode)
{
    if (episode.id < 1)
        co_return DanmakuCommentList{};
    Json payload = Json::object();
    payload["episode_id"] = episode.id;
    // Calls the transport directly because `send` ends in replyJson, which turns a ready comment
    // list into null and would lose the comments.
    auto sent = m_transport(QStringLiteral("danmaku.get_external_comments"), std::move(payload), RequestToken{});
    BridgeReply reply = co_await sent;
    // The whole reply is moved on, and the source constant marks these comments as external, where
    // fetchInternalDanmaku passes the internal one.
    co_return toDanmakuCommentList(std::move(reply), kDanmakuSourceExternal);
}

} // namespace tavik
