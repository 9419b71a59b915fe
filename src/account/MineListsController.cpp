/*
 * Pages the views and favourites lists through the catalogue and publishes every change as a
 * complete new MineListsState. Both lists share loadPage(), which starts only when the list is
 * idle, has more rows and holds no error. Each list has a generation counter; raising it makes the
 * reply of a request still running go unused. After disposeMineLists() no state is published.
 */
#include "MineListsController.h"

namespace tavik {

namespace {
constexpr double kLoadMoreWithin = 200;
} // namespace

MineListsController::MineListsController(CatalogService &catalog, QObject *parent)
    : QObject(parent), m_catalog(&catalog)
{
}

void MineListsController::publish(MineListsState next)
{
    if (m_disposed)
        return;
    m_state = std::move(next);
    emit stateChanged();
}

QCoro::Task<> MineListsController::loadViewsPage() { return loadPage(false); }

QCoro::Task<> MineListsController::loadFavoritesPage() { return loadPage(true); }

QCoro::Task<> MineListsController::loadPage(bool collect)
{
    const PagedItems &list = collect ? m_state.collect : m_state.views;
    // An error blocks loading until a retry, refresh or reset clears it, so scrolling does not
    // repeat a failing request.
    if (m_disposed || list.loading || !list.hasMore || list.error)
        co_return;
    quint64 &generationRef = collect ? m_collectGeneration : m_viewsGeneration;
    const quint64 generation = ++generationRef;
    // A copy, because list refers into m_state, which publish() overwrites below.
    const PagedItems started = list;
    {
        MineListsState next = m_state;
        (collect ? next.collect : next.views).loading = true;
        publish(std::move(next));
    }
    QPointer<MineListsController> self(this);
    CatalogService &catalog = *m_catalog;
    HistoryPage page;
    std::exception_ptr failure;
    try {
        if (collect) {
            auto loading = catalog.fetchFavoritesPage(started.page);
            page = co_await loading;
        } else {
            auto loading = catalog.fetchRemoteHistoryPage(kPageSize, started.page);
            page = co_await loading;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // self comes first, since the other tests read members. An outdated reply changes nothing, not
    // even loading, which now belongs to the newer state.
    if (!self || m_disposed || generation != (collect ? m_collectGeneration : m_viewsGeneration))
        co_return;
    PagedItems done = started;
    done.loading = false;
    if (failure) {
        // Rows and page number stay as they were, so a retry asks for the same page.
        done.error = failure;
    } else {
        done.items.append(page.items);
        done.page = started.page + 1;
        // Counted before rows without a video id were left out: one bad row
        // must not end the paging early.
        done.hasMore = page.replyRows >= kPageSize;
        done.error = nullptr;
    }
    // Starts from the present state, as the tab or the other list may have changed during the
    // wait.
    MineListsState next = m_state;
    (collect ? next.collect : next.views) = std::move(done);
    publish(std::move(next));
}

void MineListsController::loadMoreMineList()
{
    if (m_state.tab == kMineCollectTab)
        loadFavoritesPage();
    else
        loadViewsPage();
}

void MineListsController::selectMineTab(const QString &tab)
{
    if (tab == m_state.tab || (tab != kMineViewsTab && tab != kMineCollectTab))
        return;
    MineListsState next = m_state;
    next.tab = tab;
    publish(std::move(next));
    // Favourites are first fetched when their tab is opened; a list no longer pristine is shown as
    // it stands.
    if (tab == kMineCollectTab && m_state.collect.isPristine())
        loadFavoritesPage();
}

void MineListsController::retryMineList()
{
    const bool collect = m_state.tab == kMineCollectTab;
    if ((collect ? m_state.collect : m_state.views).loading)
        return;
    // The error must go before loadMoreMineList(), because loadPage() turns away a list that has
    // one.
    MineListsState next = m_state;
    (collect ? next.collect : next.views).error = nullptr;
    publish(std::move(next));
    loadMoreMineList();
}

void MineListsController::refreshMineTab()
{
    const bool collect = m_state.tab == kMineCollectTab;
    // Raised so that a load still running cannot put its old rows over the emptied list.
    ++(collect ? m_collectGeneration : m_viewsGeneration);
    MineListsState next = m_state;
    (collect ? next.collect : next.views) = PagedItems{};
    publish(std::move(next));
    loadMoreMineList();
}

void MineListsController::resetMineLists(CatalogService &catalog)
{
    m_catalog = &catalog;
    // Replies from the previous catalogue must not land in the new state, so both lists move on.
    ++m_viewsGeneration;
    ++m_collectGeneration;
    publish(MineListsState{});
    loadViewsPage();
}

void MineListsController::disposeMineLists()
{
    ++m_viewsGeneration;
    ++m_collectGeneration;
    m_disposed = true;
}

void MineListsController::onMineScroll(double offset, double maxExtent)
{
    // With maxExtent 1000, loading starts from offset 800; content of 200 or less qualifies at
    // offset 0. Repeated scroll events are harmless, as loadPage() ignores calls while loading.
    if (offset >= maxExtent - kLoadMoreWithin)
        loadMoreMineList();
}

} // namespace tavik
