/*
 * Runs a keyword search together with a hot list and publishes the outcome as one state value.
 * Each load takes a new generation number and renews the request token, publishes the loading
 * state, then awaits both requests in a coroutine. When that resumes, its result is applied only
 * if the controller still exists, is not disposed and has started no newer load. State changes
 * after construction go through `publish`, which drops those that change nothing.
 */
#include "SearchController.h"

#include "Settle.h"
#include "services/CatalogService.h"

#include <QLoggingCategory>
#include <QPointer>

namespace tavik {

namespace {
Q_LOGGING_CATEGORY(lcSearch, "tavik.catalog.search", QtInfoMsg)
} // namespace

QCoro::Task<SearchResultData> runSearch(CatalogService *catalog, QString keyword, RequestToken token)
{
    VideoListQuery hotQuery;
    hotQuery.limit = 10;
    hotQuery.sort = QStringLiteral("hits");
    hotQuery.channel = 0;
    hotQuery.page = 1;
    using Videos = QList<VideoInfo>;
    // Both under way before either is awaited; the search goes first.
    auto searchRequest = settle<Videos>(catalog->searchVideos(keyword, token), {});
    auto hotRequest = settle<Videos>(catalog->fetchVideoList(hotQuery, token), {});
    const SettledResult<Videos> hits = co_await searchRequest;
    const SettledResult<Videos> hot = co_await hotRequest;
    SearchResultData result;
    // Checked after both awaits, so a failed search still waits for the hot list before it is
    // reported.
    if (hits.error) {
        result.error = LoadFailure(hits.error);
        co_return result;
    }
    result.results = hits.value;
    result.hot = hot.error ? Videos{} : hot.value;
    co_return result;
}

// The item is taken by value because the coroutine may outlive the caller's copy.
QCoro::Task<VideoInfo> loadMergedVideoDetail(VideoInfo item, CatalogService *catalog)
{
    try {
        auto fetchVideoDetailTask = catalog->fetchVideoDetail(item.id);
        const std::optional<VideoInfo> detail = co_await fetchVideoDetailTask;
        if (!detail)
            co_return item;
        co_return mergeVideoDetail(item, *detail);
    } catch (...) {
        qCInfo(lcSearch).noquote() << QStringLiteral("catalog search detail load failed: ")
                                          + LoadFailure(std::current_exception()).text();
    }
    co_return item;
}

QString hotSearchTitle(const QString &name)
{
    QString title = name;
    return title.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

SearchController::SearchController(CatalogService &catalog, const QString &keyword, QObject *parent)
    : QObject(parent)
{
    m_state.catalog = &catalog;
    m_state.keyword = keyword.trimmed();
    loadSearch();
}

void SearchController::publish(const SearchViewState &next)
{
    // Failures compare by identity, so a new failure with the same text still counts as a change.
    if (m_disposed || next == m_state)
        return;
    m_state = next;
    emit stateChanged();
}

void SearchController::loadSearch()
{
    if (m_disposed)
        return;
    // Raised before the keyword check, so clearing the keyword also outdates a search still
    // running.
    const quint64 generation = ++m_generation;
    const RequestToken token = m_requests.renew();
    SearchViewState next = m_state;
    if (m_state.keyword.isEmpty()) {
        next.loading = false;
        next.result.reset();
        publish(next);
        return;
    }
    next.loading = true;
    publish(next);
    applyWhenDone(runSearch(m_state.catalog, m_state.keyword, token), generation);
}

QCoro::Task<> SearchController::applyWhenDone(QCoro::Task<SearchResultData> search, quint64 generation)
{
    // The controller may be deleted during the wait, so after it members are reached through this
    // guarded pointer alone.
    QPointer<SearchController> self(this);
    SearchResultData result = co_await std::move(search);
    if (!self || self->m_disposed || self->m_generation != generation)
        co_return;
    // Starts from the state as it is now, not as it was when the load began.
    SearchViewState next = self->m_state;
    next.loading = false;
    next.result = std::move(result);
    self->publish(next);
}

void SearchController::retrySearch()
{
    if (m_disposed)
        return;
    SearchViewState next = m_state;
    // An empty keyword starts no search, so it must not show as loading.
    next.loading = !m_state.keyword.isEmpty();
    publish(next);
    loadSearch();
}

void SearchController::updateSearchInputs(CatalogService &catalog, const QString &keyword)
{
    if (m_disposed)
        return;
    const QString trimmed = keyword.trimmed();
    SearchViewState next = m_state;
    // Compared after trimming: going from "cat" to " cat " keeps the result on screen while the
    // search runs again.
    if (&catalog != m_state.catalog || trimmed != m_state.keyword)
        next.result.reset();
    next.catalog = &catalog;
    next.keyword = trimmed;
    next.loading = !trimmed.isEmpty();
    publish(next);
    loadSearch();
}

void SearchController::dispose()
{
    // The generation and the flag change before the cancel, so a load that resumes because of it
    // publishes nothing.
    ++m_generation;
    m_disposed = true;
    m_requests.cancel();
}

} // namespace tavik
