/*
 * Keeps the page's state in four value records and changes each through a private setter that
 * drops equal values, stores the new one and then emits its own signal followed by changed(). The
 * constructor picks a first line and episode from the card; applyDetail() later repeats the choice
 * with the fuller data. Public actions copy a record, edit the copy and hand it to the setter, so
 * a multi-field edit is published once. After dispose() the setters return early, which freezes
 * what the views see.
 */
#include "WatchPageController.h"

#include "WatchTargets.h"
#include "platform/WindowHost.h"

#include <QLoggingCategory>
#include <cmath>

namespace tavik {

namespace {
Q_LOGGING_CATEGORY(lcWatchPage, "tavik.watch.page", QtWarningMsg)
}

WatchPageController::WatchPageController(VideoInfo video, int episodeNumber, std::optional<QString> line,
                                         std::optional<QString> part, platform::WindowHost *window,
                                         QObject *parent)
    : QObject(parent), m_episodeNumber(episodeNumber), m_lineRequested(line.has_value()),
      m_partRequested(part.has_value()), m_window(window)
{
    // Line and episode are worked out here because the video is moved into the target further
    // down.
    const QString lineKey = resolveLineKey(video, line);
    const QString part0 = pickEpisode(video, lineKey, part, episodeNumber);
    // Playback is held back only when the card could already play but neither line nor episode was
    // requested, since the detail's history may still change the choice.
    const bool autoStartPending = !video.id.isEmpty() && !video.lines.isEmpty() && !line && !part;
    m_favorite = FavoriteState{video.collected, false};
    // A card with an id but no lines has nothing to play yet, so the page starts in the loading
    // state.
    m_detail = DetailLoadState{!video.id.isEmpty() && video.lines.isEmpty(), std::nullopt};
    m_target = PlayTarget{std::move(video), lineKey, part0, 0, autoStartPending};
    if (autoStartPending)
        m_autoStartTimer.start(kAutoStartWait, [this] { releaseAutoStart(); });
}

// The timer's callback captures this, so it must not fire after destruction.
WatchPageController::~WatchPageController() { m_autoStartTimer.cancel(); }

platform::WindowHost *WatchPageController::windowHost() const { return m_window.data(); }

bool WatchPageController::hasNextPart() const
{
    return nextPartOf(m_target.video, m_target.part, m_target.line).has_value();
}

std::optional<PlayRequest> WatchPageController::playRequest() const { return buildPlayRequest(m_target); }

void WatchPageController::setTarget(const PlayTarget &next)
{
    if (m_disposed || next == m_target)
        return;
    // Compared before the assignment overwrites the old id; a change of episode or line within one
    // title leaves the player key alone.
    const bool idChanged = next.video.id != m_target.video.id;
    m_target = next;
    emit targetChanged();
    if (idChanged)
        emit playerKeyChanged();
    emit changed();
}

void WatchPageController::setPanel(const WatchPanelState &next)
{
    if (m_disposed || next == m_panel)
        return;
    m_panel = next;
    emit panelChanged();
    emit changed();
}

void WatchPageController::setFavoriteState(const FavoriteState &next)
{
    if (m_disposed || next == m_favorite)
        return;
    m_favorite = next;
    emit favoriteChanged();
    emit changed();
}

void WatchPageController::setDetail(const DetailLoadState &next)
{
    if (m_disposed || next == m_detail)
        return;
    m_detail = next;
    emit detailChanged();
    emit changed();
}

// Merges the detail into the current video and settles line and episode again. The watch history
// supplies a candidate only where the page was opened without one: opened with a line but no
// episode, the line stays the candidate and the history's episode is tried. Both candidates are
// then resolved against the merged video.
void WatchPageController::applyDetail(const VideoInfo &detail)
{
    if (m_disposed)
        return;
    const VideoInfo merged = mergeVideoDetail(m_target.video, detail);
    const WatchPoint &h = merged.history;
    const QString lineCandidate = !m_lineRequested && !h.play.isEmpty() ? h.play : m_target.line;
    const QString partCandidate = !m_partRequested && !h.part.isEmpty() ? h.part : m_target.part;
    const QString lineKey = resolveLineKey(merged, lineCandidate);
    const QString part = pickEpisode(merged, lineKey, partCandidate, m_episodeNumber);
    if (part != m_target.part)
        m_lastPositionSeconds = 0;
    m_autoStartTimer.cancel();
    // The new choice and the end of the wait go out in one target change, so no view sees playback
    // released with the old episode.
    setTarget(copyPlayTarget(m_target, {.video = merged, .line = lineKey, .part = part, .autoStartPending = false}));
    // The busy flag is carried over because a favourite request may still be running.
    setFavoriteState(FavoriteState{merged.collected, m_favorite.busy});
    setDetail(DetailLoadState{false, std::nullopt});
}

void WatchPageController::setDetailError(const QString &text)
{
    // Released first, so a failed detail load does not keep the card's own episode from starting.
    releaseAutoStart();
    setDetail(DetailLoadState{false, text});
}

void WatchPageController::setDetailLoading(bool loading) { setDetail(DetailLoadState{loading, std::nullopt}); }

void WatchPageController::releaseAutoStart()
{
    // Reached from the timer, a failed load or QML; calling it again is harmless because the
    // target changes only while the wait is pending.
    m_autoStartTimer.cancel();
    if (m_target.autoStartPending)
        setTarget(copyPlayTarget(m_target, {.autoStartPending = false}));
}

void WatchPageController::selectPart(const QString &part)
{
    // The remembered position belongs to the old episode and must not carry over to another.
    if (part != m_target.part)
        m_lastPositionSeconds = 0;
    setTarget(copyPlayTarget(m_target, {.part = part}));
}

void WatchPageController::playNextPart()
{
    if (const std::optional<QString> next = nextPartOf(m_target.video, m_target.part, m_target.line))
        selectPart(*next);
}

// Switches the line while trying to stay on the same episode. The current episode's 1-based place
// in the old line is passed on as a hint: the third entry gives 3, and an episode not found there
// gives 1. If the new line yields no episode, nothing changes.
void WatchPageController::selectLine(const QString &newKey)
{
    if (newKey == m_target.line)
        return;
    int number = 1;
    for (const PlayLine &line : m_target.video.lines) {
        if (line.play == m_target.line) {
            const qsizetype at = line.parts.indexOf(m_target.part);
            if (at >= 0)
                number = int(at) + 1;
            break;
        }
    }
    const QString part = pickEpisode(m_target.video, newKey, m_target.part, number);
    if (part.isEmpty())
        return;
    const std::optional<qint64> oldNumber = firstNumberOf(m_target.part);
    // Lines may name an episode differently, so equal first numbers also count as the same
    // episode; two names without a number match only when identical.
    const bool same = part == m_target.part || (oldNumber && oldNumber == firstNumberOf(part));
    // A position under five seconds is dropped: 4 restarts at 0, while 130 resumes at 130.
    const int keep = same && m_lastPositionSeconds >= 5 ? m_lastPositionSeconds : 0;
    if (!same)
        m_lastPositionSeconds = 0;
    setTarget(copyPlayTarget(m_target, {.line = newKey, .part = part, .startSeconds = keep}));
}

void WatchPageController::recordPlayerPosition(const QString &key, int seconds)
{
    // Zero is ignored, so a player that has just been rebuilt does not erase the position to
    // resume from.
    if (seconds > 0 && key == playTargetKey(m_target))
        m_lastPositionSeconds = seconds;
}

void WatchPageController::toggleSidePanel()
{
    const bool wasOpen = m_panel.panelOpen;
    WatchPanelState next = m_panel;
    next.panelOpen = !wasOpen;
    setPanel(next);
    fitWindowToVideo(wasOpen);
}

void WatchPageController::setPanelFullscreen(bool value)
{
    if (value == m_panel.fullscreen)
        return;
    WatchPanelState next = m_panel;
    next.fullscreen = value;
    setPanel(next);
}

void WatchPageController::selectSidePanelTab(const QString &tab)
{
    // Choosing any tab also closes the introduction.
    WatchPanelState next = m_panel;
    next.tab = tab;
    next.introOpen = false;
    setPanel(next);
}

void WatchPageController::openIntro()
{
    WatchPanelState next = m_panel;
    next.introOpen = true;
    setPanel(next);
}

void WatchPageController::closeIntro()
{
    // The introduction belongs to the playlist tab, which shows again beneath.
    WatchPanelState next = m_panel;
    next.introOpen = false;
    next.tab = kPlaylistTab;
    setPanel(next);
}

// Example: closing the panel in a 1600 x 916 window with a 1920 x 1080 video leaves 916 - 64 - 52
// = 800 for the picture, so the width becomes 800 * 1920 / 1080, rounded to 1422. At height 516
// the fit would be 711, and the 960 minimum applies instead.
void WatchPageController::fitWindowToVideo(bool wasOpen)
{
    // A closed page no longer owns the window's size.
    if (m_disposed || !m_window)
        return;
    try {
        if (m_panel.fullscreen || m_window->isMaximized() || m_videoSize.width() <= 0 || m_videoSize.height() <= 0)
            return;
        const QSize size = m_window->size();
        const int width = size.width();
        const int height = size.height();
        if (!wasOpen) {
            // The saved width is used once, together with the current height, so a height changed
            // in between is kept.
            if (m_savedWindowWidth) {
                m_window->setSize(QSize(*m_savedWindowWidth, height));
                m_savedWindowWidth.reset();
            }
            return;
        }
        // Saved even if no narrowing follows, so the next opening sets this width in either case.
        m_savedWindowWidth = width;
        const int videoHeight = height - kTitleBarHeight - kInfoRowHeight;
        if (videoHeight <= 0)
            return;
        const double fitWidth = videoHeight * m_videoSize.width() / m_videoSize.height();
        if (width > fitWidth) {
            // The outer minimum keeps a window already narrower than 960 from being widened.
            const int narrowed = std::min(int(std::lround(std::max(fitWidth, double(kMinimumFitWidth)))), width);
            m_window->setSize(QSize(narrowed, height));
        }
    } catch (const std::exception &e) {
        qCDebug(lcWatchPage) << "window fit failed:" << e.what();
    }
}

void WatchPageController::setFavorited(bool value) { setFavoriteState(FavoriteState{value, m_favorite.busy}); }

void WatchPageController::setFavoriteBusy(bool value) { setFavoriteState(FavoriteState{m_favorite.favorited, value}); }

void WatchPageController::dispose()
{
    m_autoStartTimer.cancel();
    // From here on the setters return early, while the getters still give the last values to views
    // that remain bound.
    m_disposed = true;
}

} // namespace tavik
