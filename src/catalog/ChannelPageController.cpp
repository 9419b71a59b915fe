/*
 * Loads a channel page in two phases and shares each load between pages through caches keyed by
 * catalog, channel and refresh tick. A controller first publishes what is cached, then joins the
 * load in flight for its key or starts one, and publishes the final result when that load ends.
 * The page that started the load also gets the first phase early. Each load takes a new generation
 * number, and a result whose number is no longer current is discarded.
 */
#include "ChannelPageController.h"

#include "CatalogCaches.h"
#include "Settle.h"
#include "services/CatalogService.h"

#include <QPointer>

namespace tavik {

namespace {

// The first ten titles of the channel under one sort key, enough for one section of the page.
VideoListQuery channelList(qint64 channelId, const QString &sort)
{
    VideoListQuery query;
    query.limit = 10;
    query.sort = sort;
    query.channel = channelId;
    query.page = 1;
    return query;
}

// Runs one channel load for `key` and shares its result through `load`.
// Failed or not, the result is kept under the key; a first phase that was
// dropped because no page waits for it any more is not, so that the key asks
// again next time.
QCoro::Task<> runChannelPageLoad(CatalogService *catalog, qint64 channelId, QString key,
                                 std::shared_ptr<SharedLoad<ChannelPageData>> load,
                                 std::function<bool(const ChannelPageData &)> firstPhase)
{
    auto fetchChannelPageDataTask = fetchChannelPageData(catalog, channelId, std::move(firstPhase), load->token());
    ChannelPageData result = co_await fetchChannelPageDataTask;
    ChannelCaches &caches = channelCaches();
    // A dropped load removes the in-flight entry only when it is still this very load, since
    // another may have taken the key meanwhile.
    if (!isRequestDropped(result.error.error))
        caches.results.insertOrAssign(key, result);
    else if (const auto entry = caches.inFlight.value(key); entry && *entry == load)
        caches.inFlight.remove(key);
    caches.trim(kChannelCacheLimit);
    // Moves the result away, so the copy for the cache has to be made before this.
    load->finish(std::move(result));
}

// A page for new inputs: the cached content of their key at once, when there is one.
ChannelPageViewState freshState(CatalogService *catalog, qint64 channelId, int refreshTick, QString channelName)
{
    ChannelPageViewState state;
    state.channelName = std::move(channelName);
    state.channelId = channelId;
    state.refreshTick = refreshTick;
    state.catalog = catalog;
    // A cached failure counts as data too, so the page then starts with its error and not in the
    // loading state.
    state.data = channelCaches().results.value(channelPageKey(catalog, channelId, refreshTick));
    state.loading = !state.data.has_value();
    return state;
}

} // namespace

QCoro::Task<ChannelPageData> fetchChannelPageData(CatalogService *catalog, qint64 channelId,
                                                  std::function<bool(const ChannelPageData &)> firstPhase,
                                                  RequestToken token)
{
    using Videos = QList<VideoInfo>;
    using Options = std::optional<ChannelOptions>;
    // All three requests are started before the first is awaited, so they run side by side. Each
    // one settles into a value and an error, which leaves the other lists usable when one fails.
    auto bannersRequest = settle<Videos>(catalog->fetchBanners(QString::number(channelId), token), {});
    auto hotRequest =
        settle<Videos>(catalog->fetchVideoList(channelList(channelId, QStringLiteral("hits")), token), {});
    auto optionsRequest = settle<Options>(catalog->fetchChannelOptions(channelId, token), std::nullopt);
    const SettledResult<Videos> banners = co_await bannersRequest;
    const SettledResult<Videos> hot = co_await hotRequest;
    const SettledResult<Options> options = co_await optionsRequest;

    ChannelPageData data;
    data.banners = banners.value;
    data.hot = hot.value;
    data.options = options.value;
    data.error = LoadFailure(firstFailure(banners, hot, options));
    // A drop outranks an ordinary failure, because runChannelPageLoad decides by this error
    // whether to keep the result. If the banners fail and the options are dropped, the result
    // carries the drop.
    for (const std::exception_ptr &failure : {banners.error, hot.error, options.error}) {
        if (isRequestDropped(failure)) {
            data.error = LoadFailure(failure);
            co_return data;
        }
    }
    // An overtaken load stops here: its page shows something else by now.
    if (firstPhase && !firstPhase(data))
        co_return data;

    auto newestRequest =
        settle<Videos>(catalog->fetchVideoList(channelList(channelId, QStringLiteral("addtime")), token), {});
    auto bestRequest = settle<Videos>(catalog->fetchVideoList(channelList(channelId, QStringLiteral("gold")), token), {});
    const SettledResult<Videos> newest = co_await newestRequest;
    const SettledResult<Videos> best = co_await bestRequest;
    // Given up during the second phase: the first phase is what there is.
    if (isRequestDropped(newest.error) || isRequestDropped(best.error))
        co_return data;
    data.newest = newest.value;
    data.bestRated = best.value;
    // Worked out again over both phases, so a failure in any of the five requests is kept beside
    // the lists that did arrive.
    data.error = LoadFailure(firstFailure(banners, hot, newest, best, options));
    co_return data;
}

// Loading starts here, before anyone can connect to stateChanged, so the owner has to read state()
// itself after connecting.
ChannelPageController::ChannelPageController(CatalogService &catalog, qint64 channelId, int refreshTick,
                                             QString channelName, QObject *parent)
    : QObject(parent), m_state(freshState(&catalog, channelId, refreshTick, std::move(channelName)))
{
    loadChannelPage();
}

// Equal states are swallowed and nothing gets out after disposal, so callers may publish without
// checking either.
void ChannelPageController::publish(const ChannelPageViewState &next)
{
    if (m_disposed || next == m_state)
        return;
    m_state = next;
    emit stateChanged();
}

// Serves the first phase as well as the final result, so loading turns false while the second
// phase is still running.
void ChannelPageController::publishData(ChannelPageData data)
{
    ChannelPageViewState next = m_state;
    next.data = std::move(data);
    next.loading = false;
    publish(next);
}

void ChannelPageController::loadChannelPage()
{
    if (m_disposed)
        return;
    const QString key = channelPageKey(m_state.catalog, m_state.channelId, m_state.refreshTick);
    // From here on the results of this page's earlier loads no longer match and are discarded when
    // they arrive.
    const quint64 generation = ++m_generation;
    ChannelCaches &caches = channelCaches();

    ChannelPageViewState next = m_state;
    if (const auto cached = caches.results.value(key)) {
        next.data = *cached;
        next.loading = false;
    } else {
        next.loading = true;
    }
    publish(next);

    // Only a dropped load takes its own entry out, so the one found here may already have
    // finished.
    std::shared_ptr<SharedLoad<ChannelPageData>> load = caches.inFlight.value(key).value_or(nullptr);
    if (!load) {
        load = std::make_shared<SharedLoad<ChannelPageData>>();
        // Registered before the load runs, so that other pages can join it and a dropped load
        // finds its own entry to remove.
        caches.inFlight.insertOrAssign(key, load);
        forgetWhenAbandoned(caches, key, load);
        // Only the page that started the load sees its first phase, and only
        // while this load is still its newest; otherwise the load ends there.
        QPointer<ChannelPageController> self(this);
        auto firstPhase = [self, generation](const ChannelPageData &first) {
            if (!self || self->m_disposed || self->m_generation != generation)
                return false;
            self->publishData(first);
            return true;
        };
        // The coroutine runs on after its task object is discarded; its outcome arrives through
        // the shared load.
        runChannelPageLoad(m_state.catalog, m_state.channelId, key, load, std::move(firstPhase));
    }
    // The assignment also gives up the hold on the load this page waited for before.
    m_interest = load->holdInterest();
    applyWhenDone(std::move(load), generation);
}

QCoro::Task<> ChannelPageController::applyWhenDone(std::shared_ptr<SharedLoad<ChannelPageData>> load,
                                                   quint64 generation)
{
    // The page may be deleted while the coroutine is suspended, so after the await the members are
    // reached through this pointer and only once it is checked.
    QPointer<ChannelPageController> self(this);
    auto awaitSharedTask = awaitShared(std::move(load));
    ChannelPageData result = co_await awaitSharedTask;
    if (!self || self->m_disposed || self->m_generation != generation)
        co_return;
    self->publishData(std::move(result));
}

void ChannelPageController::retryChannelPage()
{
    if (m_disposed)
        return;
    // Without this, loadChannelPage would find the old result, a failure included, and publish it
    // again.
    channelCaches().forget(channelPageKey(m_state.catalog, m_state.channelId, m_state.refreshTick));
    ChannelPageViewState next = m_state;
    next.data.reset();
    next.loading = true;
    publish(next);
    loadChannelPage();
}

void ChannelPageController::updateChannelPageInputs(CatalogService &catalog, qint64 channelId, int refreshTick,
                                                    QString channelName)
{
    if (m_disposed)
        return;
    // The name is not part of the key, so when it alone changes, the load below looks under the
    // same cache entry.
    if (channelName == m_state.channelName && channelId == m_state.channelId && refreshTick == m_state.refreshTick
        && &catalog == m_state.catalog)
        return;
    // Has to come first, because loadChannelPage takes its key from m_state.
    publish(freshState(&catalog, channelId, refreshTick, std::move(channelName)));
    loadChannelPage();
}

// Final: the public methods that load do nothing afterwards. Coroutines still waiting find the
// flag set and discard their result, and the shared load loses this page's interest.
void ChannelPageController::disposeLoader()
{
    ++m_generation;
    m_disposed = true;
    m_interest.reset();
}

} // namespace tavik
