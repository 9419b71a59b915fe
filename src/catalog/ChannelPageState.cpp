/*
 * Turns the loader's state into the phase and lists that QML reads. setUp creates the loader from
 * the inputs set so far, and later inputs are forwarded to the same loader. Its stateChanged
 * signal leads to takeState, which rebuilds the lists and emits contentChanged only when the
 * phase, the data or the help text differ.
 */
#include "ChannelPageState.h"

#include "PageCatalog.h"

namespace tavik {

ChannelPageState::ChannelPageState(QObject *parent) : PageStateObject(parent) {}

ChannelPageState::~ChannelPageState()
{
    // The loader is a child, deleted only by the QObject destructor after this object's own
    // members are gone. Disposing it first keeps it from signalling in between.
    if (m_controller)
        m_controller->disposeLoader();
}

void ChannelPageState::setContent(const ContentSlice &content)
{
    // Another kind of page's inputs (the shell on its way to another page)
    // are no channel to load.
    if (m_content == content || content.pageKind() != ShellPage::Channel)
        return;
    // Kept even when there is no loader yet, since setUp reads it.
    m_content = content;
    emit inputsChanged();
    if (m_controller)
        m_controller->updateChannelPageInputs(pageCatalog(), m_content.channelIdOrZero(), m_content.refreshTick(),
                                              m_content.pageName());
}

void ChannelPageState::setUp()
{
    if (m_controller)
        return;
    m_controller = new ChannelPageController(pageCatalog(), m_content.channelIdOrZero(), m_content.refreshTick(),
                                             m_content.pageName(), this);
    connect(m_controller, &ChannelPageController::stateChanged, this, &ChannelPageState::takeState);
    // The loader started in its constructor, before the connection above, so the state it has by
    // now is fetched by hand.
    takeState();
}

void ChannelPageState::takeState()
{
    const ChannelPageViewState &state = m_controller->state();
    Phase phase = Loading;
    std::optional<ChannelPageData> shown;
    QString help;
    // Loading is reported only while there is nothing to show; data at hand outweighs the loading
    // flag.
    if (!(state.loading && !state.data)) {
        const ChannelPageData data = state.data.value_or(ChannelPageData{});
        if (!data.banners.isEmpty() || !data.hot.isEmpty() || !data.newest.isEmpty() || !data.bestRated.isEmpty()) {
            // Whatever arrived is shown; a failure beside it is not.
            phase = Content;
            shown = data;
        } else if (data.error) {
            phase = Failed;
            help = data.error.helpText();
        } else {
            phase = Empty;
        }
    }
    // Skips loader changes that make no difference here, such as a new channel name while the page
    // is still loading.
    if (phase == m_phase && shown == m_shown && help == m_errorHelpText)
        return;
    m_phase = phase;
    m_shown = shown;
    m_errorHelpText = help;
    // Empty in every phase but Content, so leaving that phase also clears the lists below.
    const ChannelPageData data = shown.value_or(ChannelPageData{});
    m_carousel.clear();
    // Banners without a backdrop do not count towards the limit: of seven banners with two lacking
    // one, the other five are all taken.
    for (const VideoInfo &banner : data.banners) {
        if (!banner.backdrop.isEmpty() && m_carousel.size() < kCarouselBanners)
            m_carousel.append(banner);
    }
    m_carouselViews = toVideoViews(m_carousel);
    m_hotViews = toVideoViews(data.hot);
    m_newestViews = toVideoViews(data.newest);
    m_bestViews = toVideoViews(data.bestRated);
    // A list shorter than the limit is taken whole.
    m_areas = data.options ? data.options->areas.mid(0, kQuickFilterAreas) : QStringList{};
    m_types = data.options ? data.options->types.mid(0, kQuickFilterTypes) : QStringList{};
    emit contentChanged();
}

void ChannelPageState::retry()
{
    if (m_controller)
        m_controller->retryChannelPage();
}

void ChannelPageState::openChannelFilter(QuickFilterField field, const QString &value)
{
    // The channel the page shows, as its loader knows it.
    const qint64 channelId = m_controller ? m_controller->state().channelId : m_content.channelIdOrZero();
    const QString channelName = m_controller ? m_controller->state().channelName : m_content.pageName();
    emit openFilter(channelFilterQuery(channelId, channelName, field, value));
}

void ChannelPageState::openSection(const QString &sortKey) { openChannelFilter(QuickFilterField::Sort, sortKey); }
void ChannelPageState::openAllFilters() { openChannelFilter(QuickFilterField::All, QString()); }
void ChannelPageState::openSortLink(const QString &label)
{
    // The bar passes the visible label, which is translated here, while openSection already
    // receives a sort key.
    openChannelFilter(QuickFilterField::Sort, quickSortKey(label));
}
void ChannelPageState::openArea(const QString &area) { openChannelFilter(QuickFilterField::Area, area); }
void ChannelPageState::openType(const QString &type) { openChannelFilter(QuickFilterField::Type, type); }

} // namespace tavik
