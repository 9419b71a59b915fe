/*
 * Loads the popular titles through a replaceable fetcher and publishes them as one state value.
 * Set-up, a new video id and retry all end in loadRecommendations, which takes a new generation
 * and starts the coroutine runLoad. After its await, runLoad publishes only if the controller
 * still exists and its generation is still the current one.
 */
#include "RecommendationsController.h"

#include "WatchPageOpener.h"
#include "models/ErrorText.h"
#include "services/CatalogService.h"

#include <QPointer>

namespace tavik {

namespace {

RecommendationsFetcher &defaultFetcher()
{
    static RecommendationsFetcher fetch;
    return fetch;
}

// An empty fetcher means the catalogue. It is asked for 10 titles, so when the watched one is
// among them runLoad leaves 9.
RecommendationsFetcher orFacade(RecommendationsFetcher fetch)
{
    if (fetch)
        return fetch;
    return [] {
        VideoListQuery query;
        query.limit = RecommendationsController::kLimit;
        query.sort = QStringLiteral("hits");
        return CatalogService::instance().fetchVideoList(query);
    };
}

} // namespace

QVariantList RecommendationsViewState::itemList() const
{
    QVariantList list;
    list.reserve(items.size());
    for (const VideoInfo &v : items)
        list.append(QVariant::fromValue(v));
    return list;
}

void RecommendationsController::setDefaultFetcher(RecommendationsFetcher fetch) { defaultFetcher() = std::move(fetch); }

RecommendationsController::RecommendationsController(QObject *parent)
    : RecommendationsController(QString(), defaultFetcher(), parent)
{
}

RecommendationsController::RecommendationsController(QString videoId, RecommendationsFetcher fetch, QObject *parent)
    : SidePanelVideoModel(std::move(videoId), parent), m_fetch(orFacade(std::move(fetch)))
{
}

// A load still in flight finds a newer generation and is dropped.
RecommendationsController::~RecommendationsController() { ++m_generation; }

// An equal state emits nothing, so bindings are not evaluated again for no change.
void RecommendationsController::setState(RecommendationsViewState next)
{
    if (next == m_state)
        return;
    m_state = std::move(next);
    emit stateChanged();
}

void RecommendationsController::videoChanged()
{
    // The old load is made stale before the emptied state is announced. Since loadRecommendations
    // keeps the items it finds, the list must be cleared here first; its own setState then finds
    // an equal state and stays silent.
    ++m_generation;
    setState(RecommendationsViewState{{}, true, std::nullopt});
    loadRecommendations();
}

void RecommendationsController::loadRecommendations()
{
    const int g = ++m_generation;
    setState(RecommendationsViewState{m_state.items, true, std::nullopt});
    runLoad(g);
}

QCoro::Task<> RecommendationsController::runLoad(int g)
{
    QPointer<RecommendationsController> self(this);
    QList<VideoInfo> list;
    std::optional<QString> help;
    try {
        auto m_fetchTask = m_fetch();
        list = co_await m_fetchTask;
    } catch (...) {
        help = buildErrorHelpText(std::current_exception());
    }
    // The pointer is tested first, because m_generation may not be read once the controller is
    // gone. Failures are handled below this check, so a stale load's error is dropped too.
    if (!self || g != m_generation)
        co_return;
    if (help) {
        setState(RecommendationsViewState{{}, false, help});
        co_return;
    }
    QList<VideoInfo> items;
    // The fetcher may return more than asked: 12 titles with the watched one among them give 10.
    for (VideoInfo &v : list) {
        if (v.id != videoId() && items.size() < kLimit)
            items.append(std::move(v));
    }
    setState(RecommendationsViewState{std::move(items), false, std::nullopt});
}

void RecommendationsController::retry()
{
    if (m_state.loading)
        return;
    loadRecommendations();
}

void RecommendationsController::open(int index) const
{
    if (index >= 0 && index < m_state.items.size())
        openWatchPage(m_state.items.at(index));
}

} // namespace tavik
