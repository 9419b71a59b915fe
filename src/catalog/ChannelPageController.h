#pragma once

#include "CatalogData.h"
#include "SharedLoad.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tavik {

class CatalogService;

struct ChannelPageViewState {
    QString channelName;
    qint64 channelId = 0;
    int refreshTick = 0;
    CatalogService *catalog = nullptr;
    std::optional<ChannelPageData> data;
    bool loading = true;

    bool operator==(const ChannelPageViewState &) const = default;
};

// A channel page's loader: banners, hot titles and filter options first,
// then the newest and best-rated lists, through the shared channel caches.
class ChannelPageController : public QObject {
    Q_OBJECT
public:
    // Shows the cached page of the key at once when there is one, then loads.
    ChannelPageController(CatalogService &catalog, qint64 channelId, int refreshTick, QString channelName,
                          QObject *parent = nullptr);

    const ChannelPageViewState &state() const { return m_state; }
    quint64 generation() const { return m_generation; }
    bool isDisposed() const { return m_disposed; }

    void loadChannelPage();
    // Forgets the cached page of the current key and asks again.
    void retryChannelPage();
    void updateChannelPageInputs(CatalogService &catalog, qint64 channelId, int refreshTick, QString channelName);
    void disposeLoader();

signals:
    void stateChanged();

private:
    void publish(const ChannelPageViewState &next);
    void publishData(ChannelPageData data);
    QCoro::Task<> applyWhenDone(std::shared_ptr<SharedLoad<ChannelPageData>> load, quint64 generation);

    ChannelPageViewState m_state;
    quint64 m_generation = 0;
    bool m_disposed = false;
    // The load the page waits for; let go when a newer load starts or the page goes.
    LoadInterest m_interest;
};

// Both phases of a channel page. `firstPhase` is called with the first
// phase's lists as soon as they are in (the page shows them at once); the
// second phase follows only when it returns true. Never fails: the result
// holds the phases that ran, and a first phase dropped through `token`
// carries RequestDropped as its error.
QCoro::Task<ChannelPageData> fetchChannelPageData(CatalogService *catalog, qint64 channelId,
                                                  std::function<bool(const ChannelPageData &)> firstPhase,
                                                  RequestToken token = {});

} // namespace tavik
