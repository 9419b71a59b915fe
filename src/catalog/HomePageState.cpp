/*
 * Turns the home loader's state into what the QML page binds to: a phase, the hot titles, the
 * thumbnails and the selected banner. takeState runs on each published state and signals content
 * and selection separately. Two side jobs hang on the same states: fetching banner pictures ahead
 * of time, and loading the media engine once the page has something other than the loading view to
 * show.
 */
#include "HomePageState.h"

#include "PageCatalog.h"
#include "views/PictureChoice.h"
#include "PictureWarmUp.h"
#include "playback/media/MediaPlayerFactory.h"

#include <QQuickWindow>
#include <algorithm>

namespace tavik {

HomePageState::HomePageState(QObject *parent) : PageStateObject(parent) {}

HomePageState::~HomePageState()
{
    if (m_controller) {
        // The warm-up listener goes first, then the loader.
        disconnect(m_controller, nullptr, this, nullptr);
        m_controller->disposeLoader();
    }
}

void HomePageState::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    emit viewChanged();
}

void HomePageState::setRefreshTick(int tick)
{
    if (m_refreshTick == tick)
        return;
    m_refreshTick = tick;
    emit refreshTickChanged();
    if (m_controller)
        m_controller->updateHomeInputs(pageCatalog(), tick);
}

void HomePageState::setUp()
{
    if (m_controller)
        return;
    m_controller = new HomeDashboardController(pageCatalog(), m_refreshTick, this);
    connect(m_controller, &HomeDashboardController::stateChanged, this, &HomePageState::takeState);
    // Slots run in the order of connection, so takeState has already brought the page up to date
    // when the pictures are warmed.
    connect(m_controller, &HomeDashboardController::stateChanged, this,
            [this] { precacheHomeBanners(m_controller->state()); });
    // The controller began loading in its constructor, before the connections, and may already
    // hold a cached result; both steps are therefore run once by hand.
    takeState();
    precacheHomeBanners(m_controller->state());
}

void HomePageState::takeState()
{
    const HomeViewState &state = m_controller->state();
    Phase phase = Loading;
    QList<VideoInfo> banners;
    QList<VideoInfo> hot;
    QString help;
    // A reload keeps showing the earlier content: only the data counts.
    if (!(state.loading && !state.data)) {
        const HomeDashboardData data = state.data.value_or(HomeDashboardData{});
        if (data.error) {
            phase = Failed;
            help = data.error.helpText();
        } else if (data.banners.isEmpty() && data.hot.isEmpty()) {
            phase = Empty;
        } else {
            // No banners and 10 hot titles give HotOnly; 3 banners and no hot titles still give
            // Banners.
            phase = data.banners.isEmpty() ? HotOnly : Banners;
            banners = data.banners;
            hot = data.hot;
        }
    }
    if (phase != m_phase || banners != m_banners || hot != m_hot || help != m_errorHelpText) {
        m_phase = phase;
        m_banners = banners;
        m_hot = hot;
        m_errorHelpText = help;
        // Just the thumbnails are limited to kThumbnailCount; the selection below ranges over the
        // full banner list.
        m_thumbnailViews = toVideoViews(m_banners.mid(0, kThumbnailCount));
        m_hotViews = toVideoViews(m_hot);
        emit contentChanged();
        // Failed and Empty count too, so the engine is also loaded when the home page has no
        // titles.
        if (m_phase != Loading)
            loadMediaEngineAfterPaint();
    }
    // With 3 banners an index of 5 becomes 2 and -1 becomes 0. The empty list is handled apart,
    // because std::clamp is undefined when the upper bound, here -1, lies below the lower.
    const int selected = m_banners.isEmpty() ? 0 : std::clamp(state.selectedBanner, 0, int(m_banners.size()) - 1);
    const VideoInfo banner = m_banners.isEmpty() ? VideoInfo{} : m_banners.at(selected);
    // The banner is compared as well as the index, since a reload can put another title at the
    // same position.
    if (selected != m_selectedIndex || banner != m_selectedBanner) {
        m_selectedIndex = selected;
        m_selectedBanner = banner;
        emit selectionChanged();
    }
}

void HomePageState::selectBanner(int index)
{
    if (m_controller)
        m_controller->selectBanner(index);
}

void HomePageState::retry()
{
    if (m_controller)
        m_controller->retryHomeDashboard();
}

void HomePageState::loadMediaEngineAfterPaint()
{
    if (m_mediaEngineLoadArmed)
        return;
    // Set before the window is looked up, so the load is requested once per page object whichever
    // way it goes.
    m_mediaEngineLoadArmed = true;
    // After the frame that shows the home page's data, so that loading
    // libmpv takes nothing from it; the first watch page then finds it ready.
    QQuickWindow *window = m_view ? m_view->window() : nullptr;
    if (!window) {
        media::loadMediaEngineInBackground();
        return;
    }
    // frameSwapped can be emitted on the render thread; with this as context the lambda runs on
    // the page's thread, and the connection ends if the page is destroyed first.
    connect(window, &QQuickWindow::frameSwapped, this, [] { media::loadMediaEngineInBackground(); },
            Qt::SingleShotConnection);
    // Asks for a frame, as an idle window might otherwise swap none and the signal would not come.
    window->update();
}

bool HomePageState::isShown() const { return isItemShown(m_view); }

void HomePageState::precacheHomeBanners(const HomeViewState &state)
{
    // A hidden page returns before the signature is stored, so a later state can still warm the
    // same banners once the page is shown.
    if (!state.data || state.data->banners.isEmpty() || !isShown())
        return;
    const QList<VideoInfo> banners = state.data->banners.mid(0, kThumbnailCount);
    QStringList ids;
    for (const VideoInfo &banner : banners)
        ids.append(banner.id);
    // Banners a, b and c give "a|b|c". Selecting another banner publishes a new state with the
    // same ids, and the equal signature keeps the pictures from being requested again.
    const QString signature = ids.join(QLatin1Char('|'));
    if (signature == m_lastPrecacheSignature)
        return;
    m_lastPrecacheSignature = signature;
    // The hero shows its banner across the window: the same address and
    // width, so it finds them in the cache.
    QList<QUrl> pictures;
    for (const VideoInfo &banner : banners)
        pictures.append(loadablePictureUrl(bannerUrl(banner)));
    warmPicturesAfterNextFrame(m_view, pictures);
}

} // namespace tavik
