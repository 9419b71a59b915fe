#pragma once

#include "models/AccountModels.h"
#include "models/CatalogModels.h"
#include "models/CommentModels.h"
#include "models/DanmakuComment.h"
#include "models/ExternalDanmaku.h"
#include "models/PlayInfo.h"
#include "services/CommandTransport.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavik {

// What a title list asks for. Texts that are absent, "default" or blank are
// not sent; "charge" is sent whenever it is given and not "default".
struct VideoListQuery {
    qint64 limit = 0;
    std::optional<QString> sort;
    qint64 channel = 0;
    qint64 page = 1;
    std::optional<QString> type;
    std::optional<QString> area;
    std::optional<QString> year;
    std::optional<QString> charge;
};

// The catalogue, video, bullet-comment, VIP-plan and order commands. Holds
// no state.
class CatalogService {
public:
    explicit CatalogService(CommandTransport transport = defaultCommandTransport());

    // Made on first use, never destroyed.
    static CatalogService &instance();

    // Reads take the token of a caller that may give up on them
    // (RequestDropped then); commands that change something take none.

    // Catalogue.
    // Channels with an id and a name, by their order (equal orders keep the
    // reply's order).
    QCoro::Task<QList<Channel>> fetchChannels(RequestToken token = {});
    // `channel` as decimal text, "0" for the home page.
    QCoro::Task<QList<VideoInfo>> fetchBanners(QString channel, RequestToken token = {});
    QCoro::Task<QList<VideoInfo>> fetchVideoList(VideoListQuery query, RequestToken token = {});
    QCoro::Task<std::optional<ChannelOptions>> fetchChannelOptions(qint64 channelId, RequestToken token = {});
    // A blank keyword gives an empty list without a request.
    QCoro::Task<QList<VideoInfo>> searchVideos(QString keyword, RequestToken token = {});
    QCoro::Task<std::optional<VideoInfo>> fetchVideoDetail(QString videoId);
    QCoro::Task<QList<HistoryItem>> fetchRemoteHistory(qint64 limit, qint64 page);
    // The same with the number of rows the reply held.
    QCoro::Task<HistoryPage> fetchRemoteHistoryPage(qint64 limit, qint64 page);
    // Sends nothing without a video id, line and episode, or below 10 seconds.
    QCoro::Task<> reportWatchProgress(QString videoId, QString play, QString part, qint64 seconds);

    // Video.
    QCoro::Task<PlayInfo> resolvePlay(QString videoId, QString part, QString play, RequestToken token = {});
    // Times in milliseconds.
    QCoro::Task<DanmakuCommentList> fetchInternalDanmaku(QString videoId, QString play, QString part,
                                                         qint64 startTimeMs, qint64 endTimeMs);
    QCoro::Task<QList<HistoryItem>> fetchFavorites(qint64 page);
    QCoro::Task<HistoryPage> fetchFavoritesPage(qint64 page);
    QCoro::Task<> setFavorite(bool collect, QString videoId);
    QCoro::Task<CommentPage> fetchComments(QString videoId);
    // `replyToId` empty: a comment of its own.
    QCoro::Task<> postComment(QString text, QString videoId, QString replyToId);
    QCoro::Task<> reportVideoProblem(QString text, QString videoId, QString part, QString play, QString userId);

    // Membership.
    // Plans with an id and status 1.
    QCoro::Task<QList<VipPlan>> fetchVipPlans();
    QCoro::Task<QList<VipRecord>> fetchVipRecords();
    QCoro::Task<PaymentOrder> createVipOrder(qint64 planId);
    QCoro::Task<OrderStatus> queryOrderStatus(QString orderNo);

    // Outside danmaku service.
    QCoro::Task<QList<ExternalAnime>> searchExternalAnime(QString keyword, RequestToken token = {});
    QCoro::Task<QList<ExternalEpisode>> fetchExternalEpisodes(ExternalAnime anime);
    QCoro::Task<DanmakuCommentList> fetchExternalComments(ExternalEpisode episode);

private:
    QCoro::Task<Json> send(QString command, Json payload, RequestToken token = {});

    CommandTransport m_transport;
};

} // namespace tavik
