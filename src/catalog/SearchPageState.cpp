/*
 * Connects the search page's inputs to a search controller and turns the controller's state into a
 * phase and lists for the view. Inputs set before `setUp` are just stored; later changes are
 * passed on through the event loop. Each controller state comes back through `takeState`, which
 * rebuilds the lists and signals only when what is shown differs.
 */
#include "SearchPageState.h"

#include "PageCatalog.h"
#include "views/VideoView.h"

namespace tavik {

SearchPageState::SearchPageState(QObject *parent) : PageStateObject(parent) {}

SearchPageState::~SearchPageState()
{
    // The controller is a child and is deleted only later, by the QObject base; disposing it here
    // stops it from publishing to a half-destroyed parent.
    if (m_controller)
        m_controller->dispose();
}

void SearchPageState::setKeyword(const QString &keyword)
{
    if (m_keyword == keyword)
        return;
    m_keyword = keyword;
    emit inputsChanged();
    inputsMoved();
}

void SearchPageState::setRefreshTick(int tick)
{
    if (m_refreshTick == tick)
        return;
    m_refreshTick = tick;
    emit inputsChanged();
    inputsMoved();
}

void SearchPageState::inputsMoved()
{
    // Both inputs may change in one go: the controller hears of it once.
    if (!m_controller)
        return;
    // If keyword and tick change together, two calls are queued. The first runs with both new
    // values and records them; the second finds nothing different and returns.
    QMetaObject::invokeMethod(
        this,
        [this] {
            CatalogService &catalog = pageCatalog();
            const SearchViewState &state = m_controller->state();
            // The controller holds its keyword trimmed, so an edit to the outer spaces alone
            // starts no search.
            if (&catalog == m_catalog && m_keyword.trimmed() == state.keyword && m_refreshTick == m_shownTick)
                return;
            m_catalog = &catalog;
            m_shownTick = m_refreshTick;
            m_controller->updateSearchInputs(catalog, m_keyword);
        },
        Qt::QueuedConnection);
}

void SearchPageState::setUp()
{
    if (m_controller)
        return;
    m_catalog = &pageCatalog();
    m_shownTick = m_refreshTick;
    m_controller = new SearchController(*m_catalog, m_keyword, this);
    connect(m_controller, &SearchController::stateChanged, this, &SearchPageState::takeState);
    // The controller began loading in its constructor, before the connection above, so its first
    // state has to be fetched by hand.
    takeState();
}

void SearchPageState::takeState()
{
    const SearchViewState &state = m_controller->state();
    // The order of the checks matters: a load counts as Loading only while there is no result, so
    // a refresh or retry leaves the old content or error on screen.
    Phase phase = Results;
    if (state.keyword.isEmpty())
        phase = NoKeyword;
    else if (state.loading && !state.result)
        phase = Loading;
    else if (const SearchResultData result = state.result.value_or(SearchResultData{}); result.error)
        phase = Failed;
    else if (result.results.isEmpty())
        phase = NoHits;

    // Stays empty in the other phases, so the comparison below ignores results that are not
    // displayed.
    std::optional<SearchResultData> shown;
    if (phase == Results || phase == Failed)
        shown = state.result;
    const QString help = phase == Failed ? state.result->error.helpText() : QString();
    if (phase == m_phase && state.keyword == m_searchedKeyword && shown == m_shown && help == m_errorHelpText)
        return;
    m_phase = phase;
    m_searchedKeyword = state.keyword;
    m_errorHelpText = help;
    m_shown = shown;
    const QList<VideoInfo> hits = phase == Results ? state.result->results : QList<VideoInfo>{};
    const QList<VideoInfo> hot = phase == Results ? state.result->hot : QList<VideoInfo>{};
    // With fewer hits than detail cards, the related list is simply empty.
    m_details = toVideoViews(hits.mid(0, kDetailCards));
    m_related = toVideoViews(hits.mid(kDetailCards));
    m_hot = toVideoViews(hot);
    m_hotTitles.clear();
    for (const VideoInfo &video : hot)
        m_hotTitles.append(hotSearchTitle(video.shownName()));
    emit contentChanged();
}

void SearchPageState::retry()
{
    // Does nothing before set-up, when there is no controller.
    if (m_controller)
        m_controller->retrySearch();
}

} // namespace tavik
