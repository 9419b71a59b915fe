/*
 * Feeds the filter page's result grid from a paged list loader. A new selection goes to the
 * VideoListController, and each state it publishes is reduced by takeState to one phase, one
 * footer and the titles. Before setUp the selection is just stored, and the controller then starts
 * from it.
 */
#include "FilterResultsState.h"

#include "PageCatalog.h"
#include "views/VideoView.h"

namespace tavik {

FilterResultsState::FilterResultsState(QObject *parent) : PageStateObject(parent) {}

FilterResultsState::~FilterResultsState()
{
    if (m_controller)
        m_controller->disposeLoader();
}

void FilterResultsState::setSelection(const FilterSelection &selection)
{
    if (m_selection == selection)
        return;
    m_selection = selection;
    emit selectionChanged();
    if (m_controller)
        m_controller->updateVideoListInputs(pageCatalog(), m_selection.channelId, m_selection.area, m_selection.type,
                                            m_selection.year, m_selection.charge, m_selection.sort);
}

void FilterResultsState::setUp()
{
    if (m_controller)
        return;
    m_controller = new VideoListController(pageCatalog(), m_selection.channelId, m_selection.area, m_selection.type,
                                           m_selection.year, m_selection.charge, m_selection.sort, this);
    connect(m_controller, &VideoListController::stateChanged, this, &FilterResultsState::takeState);
    takeState();
}

void FilterResultsState::takeState()
{
    const VideoListState &state = m_controller->state();
    Phase phase = Grid;
    Footer footer = NoFooter;
    QString help;
    // The order of these cases decides what wins: a first load hides everything, and an error
    // comes before loadingMore and hasMore. An error without titles fills the whole page, while
    // one after, say, 20 titles keeps them and changes just the footer.
    if (state.loading) {
        phase = Loading;
    } else if (state.error && state.items.isEmpty()) {
        phase = Failed;
        help = state.error.helpText();
    } else if (state.error) {
        footer = RetryFooter;
    } else if (state.loadingMore) {
        footer = LoadingMoreFooter;
    } else if (state.hasMore) {
        footer = MoreFooter;
    } else if (!state.items.isEmpty()) {
        // An empty list with nothing more to load stays a Grid with no footer.
        footer = NoMoreFooter;
    }
    const QList<VideoInfo> items = phase == Grid ? state.items : QList<VideoInfo>{};
    if (phase == m_phase && footer == m_footer && help == m_errorHelpText && items == m_items)
        return;
    m_phase = phase;
    m_footer = footer;
    m_errorHelpText = help;
    // A change of footer alone keeps m_videos as it is, so the grid's model is not rebuilt each
    // time a further page starts loading.
    if (items != m_items) {
        m_items = items;
        m_videos = toVideoViews(m_items);
    }
    emit contentChanged();
}

void FilterResultsState::reload()
{
    if (m_controller)
        m_controller->reloadVideoList();
}

void FilterResultsState::loadMore()
{
    if (m_controller)
        m_controller->loadMoreVideos();
}

void FilterResultsState::loadMoreNearEnd()
{
    if (m_controller && !m_controller->state().error)
        m_controller->loadMoreVideos();
}

} // namespace tavik
