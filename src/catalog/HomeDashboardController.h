#pragma once

#include "CatalogData.h"
#include "SharedLoad.h"

#include <QObject>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tavik {

class CatalogService;

struct HomeViewState {
    CatalogService *catalog = nullptr;
    int refreshTick = 0;
    // None before the first result.
    std::optional<HomeDashboardData> data;
    int selectedBanner = 0;
    bool loading = true;

    bool operator==(const HomeViewState &) const = default;
};

// The home page's loader: hero banners and hot titles, through the shared
// home caches. Publishes a new state only when it differs from the last.
class HomeDashboardController : public QObject {
    Q_OBJECT
public:
    // Starts the first load at once.
    HomeDashboardController(CatalogService &catalog, int refreshTick, QObject *parent = nullptr);

    const HomeViewState &state() const { return m_state; }
    quint64 generation() const { return m_generation; }
    bool isDisposed() const { return m_disposed; }

    void loadHomeDashboard();
    void selectBanner(int index);
    // Forgets the cached result of the current key and asks again.
    void retryHomeDashboard();
    // Nothing when both equal the current ones; otherwise a fresh state and a load.
    void updateHomeInputs(CatalogService &catalog, int refreshTick);
    // Drops every load under way; nothing is published any more.
    void disposeLoader();

signals:
    void stateChanged();

private:
    void publish(const HomeViewState &next);
    QCoro::Task<> applyWhenDone(std::shared_ptr<SharedLoad<HomeDashboardData>> load, quint64 generation);

    HomeViewState m_state;
    quint64 m_generation = 0;
    bool m_disposed = false;
    // The load the page waits for; let go when a newer load starts or the page goes.
    LoadInterest m_interest;
};

// Both home requests side by side, with the three "HOME dashboard.load."
// lines of the application log. Never fails: a failure is the result's error
// (a RequestDropped once `token` was cancelled, with no log line).
QCoro::Task<HomeDashboardData> fetchHomeDashboard(CatalogService *catalog, RequestToken token = {});

} // namespace tavik
