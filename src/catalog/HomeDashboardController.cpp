/*
 * Loads the home page's banners and hot titles through caches shared by key, the key being made
 * from the catalog and the refresh tick. A controller first looks for a finished result, then
 * joins a load under way, and otherwise starts one. The shared load runs apart from the
 * controllers waiting for it; each of them holds an interest in it and applies the result when it
 * ends. A generation counter, raised by each load, turns away results that come too late.
 */
#include "HomeDashboardController.h"

#include "CatalogCaches.h"
#include "Settle.h"
#include "log/AppLog.h"
#include "services/CatalogService.h"

#include <QPointer>

namespace tavik {

namespace {

// Runs one home load for `key` and shares its result through `load`. A
// failure is not kept: the next load of the key asks again.
QCoro::Task<> runHomeDashboardLoad(CatalogService *catalog, QString key,
                                   std::shared_ptr<SharedLoad<HomeDashboardData>> load)
{
    auto fetchHomeDashboardTask = fetchHomeDashboard(catalog, load->token());
    HomeDashboardData result = co_await fetchHomeDashboardTask;
    HomeCaches &caches = homeCaches();
    if (!result.error) {
        caches.results.insertOrAssign(key, result);
    } else if (const auto entry = caches.inFlight.value(key); entry && *entry == load) {
        // Removed only while the entry is still this load: after a retry the key may belong to a
        // newer one, which must stay joinable.
        caches.inFlight.remove(key);
    }
    caches.trim(kHomeCacheLimit);
    // Last, once the caches are settled, so that a waiter that loads the same key again does not
    // join this finished failure.
    load->finish(std::move(result));
}

} // namespace

QCoro::Task<HomeDashboardData> fetchHomeDashboard(CatalogService *catalog, RequestToken token)
{
    writeAppLog(QStringLiteral("HOME dashboard.load.start"));
    VideoListQuery hotQuery;
    hotQuery.limit = 10;
    hotQuery.sort = QStringLiteral("hits");
    hotQuery.channel = 0;
    hotQuery.page = 1;
    // Both requests are under way before either is awaited, and both are
    // awaited even when one has failed.
    using Videos = QList<VideoInfo>;
    auto bannersRequest = settle<Videos>(catalog->fetchBanners(QStringLiteral("0"), token), {});
    auto hotRequest = settle<Videos>(catalog->fetchVideoList(hotQuery, token), {});
    const SettledResult<Videos> banners = co_await bannersRequest;
    const SettledResult<Videos> hot = co_await hotRequest;
    HomeDashboardData result;
    if (const std::exception_ptr failure = firstFailure(banners, hot)) {
        // The two fail together: nothing of a half-loaded home page is kept.
        result.error = LoadFailure(failure);
        // A load nobody waits for any more did not fail.
        if (!isRequestDropped(banners.error) && !isRequestDropped(hot.error))
            writeAppLog(QStringLiteral("HOME dashboard.load.error ") + result.error.text());
        co_return result;
    }
    result.banners = banners.value;
    result.hot = hot.value;
    writeAppLog(QStringLiteral("HOME dashboard.load.ok banners=%1 hot=%2")
                    .arg(result.banners.size())
                    .arg(result.hot.size()));
    co_return result;
}

HomeDashboardController::HomeDashboardController(CatalogService &catalog, int refreshTick, QObject *parent)
    : QObject(parent)
{
    // Set directly, as nobody can be connected yet. What the load below publishes goes unheard for
    // the same reason, so the owner reads state() after connecting.
    m_state.catalog = &catalog;
    m_state.refreshTick = refreshTick;
    loadHomeDashboard();
}

void HomeDashboardController::publish(const HomeViewState &next)
{
    if (m_disposed || next == m_state)
        return;
    m_state = next;
    emit stateChanged();
}

void HomeDashboardController::loadHomeDashboard()
{
    if (m_disposed)
        return;
    // Raised even when the cache answers. If load 1 is still waiting when a refresh starts load 2,
    // its result finds 1 != 2 and is discarded.
    const quint64 generation = ++m_generation;
    const QString key = homeDashboardKey(m_state.catalog, m_state.refreshTick);
    HomeCaches &caches = homeCaches();

    if (const auto cached = caches.results.value(key); cached && !cached->error) {
        // A load still awaited for an earlier key is no longer wanted once the cache has answered.
        m_interest.reset();
        HomeViewState next = m_state;
        next.data = *cached;
        next.selectedBanner = 0;
        next.loading = false;
        publish(next);
        return;
    }

    // The earlier data stays in the state, so a page that has content can go on showing it during
    // the load.
    HomeViewState loading = m_state;
    loading.loading = true;
    publish(loading);

    // Two controllers with the same key share one pair of requests.
    std::shared_ptr<SharedLoad<HomeDashboardData>> load = caches.inFlight.value(key).value_or(nullptr);
    if (!load) {
        // Stored before it starts, so that a load finishing at once finds its entry.
        load = std::make_shared<SharedLoad<HomeDashboardData>>();
        caches.inFlight.insertOrAssign(key, load);
        forgetWhenAbandoned(homeCaches(), key, load);
        runHomeDashboardLoad(m_state.catalog, key, load);
    }
    // The new hold is taken before the assignment lets the old one go, so joining the same load
    // again does not leave it without a waiter in between.
    m_interest = load->holdInterest();
    applyWhenDone(std::move(load), generation);
}

QCoro::Task<> HomeDashboardController::applyWhenDone(std::shared_ptr<SharedLoad<HomeDashboardData>> load,
                                                     quint64 generation)
{
    // The controller can be deleted while this coroutine is suspended. After the await, members
    // are reached through self, and only once it has been checked.
    QPointer<HomeDashboardController> self(this);
    auto awaitSharedTask = awaitShared(std::move(load));
    HomeDashboardData result = co_await awaitSharedTask;
    if (!self || self->m_disposed || self->m_generation != generation)
        co_return;
    HomeViewState next = self->m_state;
    next.data = std::move(result);
    next.selectedBanner = 0;
    next.loading = false;
    self->publish(next);
}

void HomeDashboardController::selectBanner(int index)
{
    // The index is stored as given; HomePageState clamps it to the banners it has.
    if (index == m_state.selectedBanner)
        return;
    HomeViewState next = m_state;
    next.selectedBanner = index;
    publish(next);
}

void HomeDashboardController::retryHomeDashboard()
{
    if (m_disposed)
        return;
    // Must come before the load, which would otherwise be answered from the cached entry of the
    // same key.
    homeCaches().forget(homeDashboardKey(m_state.catalog, m_state.refreshTick));
    HomeViewState next = m_state;
    // Unlike a plain reload, a retry drops the data, so the page goes from its error view back to
    // loading.
    next.data.reset();
    next.selectedBanner = 0;
    next.loading = true;
    publish(next);
    loadHomeDashboard();
}

void HomeDashboardController::updateHomeInputs(CatalogService &catalog, int refreshTick)
{
    if (m_disposed || (&catalog == m_state.catalog && refreshTick == m_state.refreshTick))
        return;
    HomeViewState next;
    next.catalog = &catalog;
    next.refreshTick = refreshTick;
    // Published before the load for two reasons: loadHomeDashboard builds its key from m_state,
    // and the data of the earlier inputs must not stay visible under the new ones.
    publish(next);
    loadHomeDashboard();
}

void HomeDashboardController::disposeLoader()
{
    // The generation and the flag both stop a waiting applyWhenDone. Releasing the interest lets
    // the shared load be abandoned if no other page waits for it.
    ++m_generation;
    m_disposed = true;
    m_interest.reset();
}

} // namespace tavik
