#pragma once

#include "LoadFailure.h"
#include "models/CatalogModels.h"

#include "bridge/RequestToken.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tavik {

class CatalogService;

inline constexpr int kVideoListPageSize = 20;

struct VideoListState {
    CatalogService *catalog = nullptr;
    qint64 channelId = 0;
    // "default" for none.
    QString area = QStringLiteral("default");
    QString type = QStringLiteral("default");
    QString year = QStringLiteral("default");
    // None: any title; false: free titles only; true: paid titles only.
    std::optional<bool> charge;
    QString sort = QStringLiteral("default");
    QList<VideoInfo> items;
    // The last page loaded.
    int page = 1;
    // A first page is being loaded.
    bool loading = true;
    // A further page is being loaded.
    bool loadingMore = false;
    bool hasMore = false;
    // The failure of the last load.
    LoadFailure error;

    bool operator==(const VideoListState &) const = default;
};

// The filter page's result list, 20 titles a page, further pages on demand.
class VideoListController : public QObject {
    Q_OBJECT
public:
    VideoListController(CatalogService &catalog, qint64 channelId, QString area, QString type, QString year,
                        std::optional<bool> charge, QString sort, QObject *parent = nullptr);

    const VideoListState &state() const { return m_state; }
    quint64 generation() const { return m_generation; }

    void reloadVideoList();
    // Only while more pages exist and nothing is loading.
    void loadMoreVideos();
    void updateVideoListInputs(CatalogService &catalog, qint64 channelId, QString area, QString type, QString year,
                               std::optional<bool> charge, QString sort);
    void disposeLoader();

signals:
    void stateChanged();

private:
    enum class Mode { Reset, Append };
    void publish(const VideoListState &next);
    QCoro::Task<> loadVideoPage(int page, Mode mode);

    VideoListState m_state;
    quint64 m_generation = 0;
    bool m_disposed = false;
    // The requests of the newest load; those of an older one are given up.
    RequestCanceller m_requests;
};

} // namespace tavik
