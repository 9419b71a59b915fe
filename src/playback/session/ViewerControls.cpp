/*
 * Turns viewer input into changes of the controls' visibility, the player and the keyboard hold.
 * Pointer, popover and input-focus changes lead to showControls or scheduleControlsAutoHide, which
 * share one hide timer; mayHideControls decides both when it is armed and when it fires. The
 * playback coroutines copy the player pointer before they await, and those that touch session
 * state afterwards check a SessionGuard first. Covering the page pauses the player and stops the
 * hide timer; uncovering brings the controls back.
 */
#include "playback/session/ViewerControls.h"

#include "playback/log/UrlRedaction.h"
#include "playback/session/DecodeFields.h"
#include "playback/session/PlaybackFlagsControl.h"
#include "playback/session/ProbeState.h"
#include "playback/session/SessionContext.h"
#include "playback/session/PlaybackRecovery.h"
#include "playback/session/SessionDanmaku.h"
#include "playback/session/SessionHooks.h"
#include "playback/session/ViewerFields.h"
#include "playback/ui/NativeCursor.h"
#include "playback/ui/PlaybackTimeText.h"
#include "playback/ui/PlayerUiPublisher.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace tavik {

namespace {
// cancelKeyboardHold compares the current status message with these two texts, so a hold's toast
// is cleared only if it was shown with exactly this wording.
const QString kForwardHoldToast = QStringLiteral("2x 快进中");
const QString kBackwardHoldToast = QStringLiteral("2x 快退中");

// Monotonic time keeps the pointer interval independent of changes to the wall clock.
qint64 monotonicMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::instance().monotonic()).count();
}
} // namespace

ViewerControls::ViewerControls(std::shared_ptr<SessionContext> context, ViewerFields &viewer, DecodeFields &decode,
                               std::shared_ptr<SessionHooks> hooks)
    : m_context(std::move(context)), m_viewer(viewer), m_decode(decode), m_hooks(std::move(hooks))
{
}

bool ViewerControls::active() const { return m_context->isPlayerActive() && m_context->ui; }

void ViewerControls::showControls()
{
    // Cancelled before the active check, so a view that has ended keeps no pending hide.
    m_viewer.controlsHideTimer.cancel();
    if (!active())
        return;
    PlayerUiPublisher &ui = *m_context->ui;
    // Only the step from hidden to shown publishes; repeated calls just refresh the cursor rule
    // and the timer.
    if (!ui.copies().controlsVisible) {
        ui.setControlsVisible(true);
        ui.publishPlaybackPosition(true);
    }
    if (m_context->flags)
        m_context->flags->updateCursorHiding();
    scheduleControlsAutoHide();
}

bool ViewerControls::mayHideControls() const
{
    // Without flags the answer is no, so the controls stay up when the playback state is unknown.
    const PlaybackFlagsControl *flags = m_context->flags;
    return flags && flags->playing() && !flags->buffering() && !flags->completed() && !m_popoverOpen
        && !m_viewer.pointerOverControls && !m_danmakuInputFocused && !m_context->covered;
}

void ViewerControls::scheduleControlsAutoHide()
{
    // Each call starts from a cancelled timer: either a full 2.5 s begins again, or nothing is
    // armed because a condition fails.
    m_viewer.controlsHideTimer.cancel();
    if (!active() || !mayHideControls())
        return;
    const std::weak_ptr<SessionContext> weak = m_context;
    m_viewer.controlsHideTimer.start(kControlsHideDelay, [this, weak] {
        if (const auto context = weak.lock(); context && context->isPlayerActive())
            hideControlsIfStillIdle();
    });
}

void ViewerControls::hideControlsIfStillIdle()
{
    // Playback may have paused or started buffering during the 2.5 s without the timer being
    // cancelled, so the conditions are tested again.
    if (!active() || !mayHideControls())
        return;
    m_context->ui->setControlsVisible(false);
    if (m_context->flags)
        m_context->flags->updateCursorHiding();
}

void ViewerControls::setControlsPopoverOpen(bool open)
{
    if (!active() || open == m_popoverOpen)
        return;
    m_popoverOpen = open;
    if (open)
        showControls();
    else
        scheduleControlsAutoHide();
}

void ViewerControls::setDanmakuInputFocused(bool focused)
{
    if (focused == m_danmakuInputFocused)
        return;
    // Stored before the active check, unlike the popover and pointer states, so the focus is right
    // even if it changes while the view is inactive.
    m_danmakuInputFocused = focused;
    if (!active())
        return;
    if (focused)
        showControls();
    else
        scheduleControlsAutoHide();
}

void ViewerControls::setPointerOnControls(bool on)
{
    if (!active() || on == m_viewer.pointerOverControls)
        return;
    m_viewer.pointerOverControls = on;
    if (on)
        showControls();
    else
        scheduleControlsAutoHide();
}

void ViewerControls::handlePointerActivity(QPointF position)
{
    if (!active())
        return;
    // A pointer event proves the pointer is inside, even if no enter was reported before it.
    if (m_context->flags && !m_context->flags->pointerInPlayer())
        m_context->flags->setPointerInPlayer(true);
    // The position is replaced even when the move is then ignored, so the distance is between
    // consecutive events: from (10,10) to (11,10) is 1, below the slop of 2. With the controls
    // hidden, neither the slop nor the interval applies and any event shows them.
    const std::optional<QPointF> previous = std::exchange(m_lastPointerPosition, position);
    const bool visible = m_context->ui->copies().controlsVisible;
    if (visible && previous && QLineF(*previous, position).length() < kPointerSlop)
        return;
    if (visible) {
        const qint64 now = monotonicMs();
        // After an accepted move at 1000 ms, one at 1080 is dropped and one at 1130 restarts the
        // hide. Zero means that no move has been timed yet.
        if (m_lastControlsShowMs > 0 && now - m_lastControlsShowMs < kPointerActivityInterval.count())
            return;
        m_lastControlsShowMs = now;
    }
    showControls();
}

void ViewerControls::setPointerInside(bool inside)
{
    if (!active() || !m_context->flags)
        return;
    if (inside) {
        m_context->flags->setPointerInPlayer(true);
        return;
    }
    // Leaving restores the cursor, which may have been hidden over the player; the controls and
    // their timer are not touched.
    m_context->flags->setPointerInPlayer(false);
    m_context->flags->cursor().restoreCursorVisible();
}

QCoro::Task<void> ViewerControls::togglePlayPause()
{
    const SessionHold keep(m_context);
    if (!active() || !m_context->pipeline.player || !m_context->flags)
        co_return;
    const std::shared_ptr<media::MediaPlayer> player = m_context->pipeline.player;
    // The choice rests on the flag as it is before the command; the flag itself is not changed
    // here.
    const bool playing = m_context->flags->playing();
    try {
        if (playing) {
            auto pauseTask = player->pause();
            co_await pauseTask;
        } else {
            auto playTask = player->play();
            co_await playTask;
        }
    } catch (const std::exception &) {
        // The flags follow the player's own events; a refused command leaves them.
    }
}

bool ViewerControls::hasNextEpisode() const { return static_cast<bool>(m_context->config.nextPart); }

void ViewerControls::requestNextEpisode()
{
    if (!active())
        return;
    if (!m_context->config.nextPart) {
        m_context->ui->showToastAndLog(QStringLiteral("没有下一集"));
        return;
    }
    m_context->config.nextPart();
}

QCoro::Task<void> ViewerControls::cancelKeyboardHold(bool clearPending, std::optional<int> key)
{
    const SessionHold keep(m_context);
    KeyboardHoldState &hold = m_viewer.keyboardHold;
    // Releasing a key that is neither held nor pending must not end another key's hold.
    if (key && key != hold.heldKey && key != hold.pendingKey)
        co_return;
    if (clearPending)
        hold.clearPendingKeyboardSeek();
    else
        hold.holdDecisionTimer.cancel();
    if (!active())
        co_return;
    // Without a mode the hold never began, so the player has nothing to undo and only the key
    // state is cleared.
    if (!hold.holdMode) {
        hold.clearKeyboardHoldState();
        co_return;
    }
    const SessionGuard guard = SessionGuard::active(m_context);
    // Mode and player are copied because the hold state and the pipeline can change during the
    // awaits below.
    const KeyboardSeekHoldMode mode = *hold.holdMode;
    const std::shared_ptr<media::MediaPlayer> player = m_context->pipeline.player;
    try {
        // A forward hold returns to the speed saved before it, for example 1.25, in the player,
        // the UI and the comments. This bypasses setPlaybackSpeed, so nothing is saved and no
        // speed toast appears.
        if (mode == KeyboardSeekHoldMode::Forward && hold.savedSpeed && player) {
            const double speed = *hold.savedSpeed;
            auto setSpeedTask = player->setSpeed(speed);
            co_await setSpeedTask;
            if (guard.holds()) {
                m_context->ui->updatePlayerUiState({.playbackSpeed = speed});
                if (m_context->danmaku)
                    m_context->danmaku->updateRenderSpeed(speed);
            }
        } else if (mode == KeyboardSeekHoldMode::Backward && hold.wasPlayingBeforeHold && player) {
            auto playTask = player->play();
            co_await playTask;
        }
    } catch (const std::exception &e) {
        if (guard.holds()) {
            const QString name = mode == KeyboardSeekHoldMode::Forward ? QStringLiteral("forward")
                                                                       : QStringLiteral("backward");
            m_context->appendPlayerLog(QStringLiteral("KEYBOARD_HOLD_CANCEL_ERROR mode=") + name + u' '
                                       + redactedErrorText(e));
            m_context->appendPlayerLog(QStringLiteral("KEYBOARD_HOLD_CANCEL_STACK at cancelKeyboardHold mode=") + name);
        }
    }
    if (!guard.holds())
        co_return;
    // Reached after a failed command too, so an error does not leave the hold stuck. The state is
    // cleared only now because the branches above read it.
    hold.clearKeyboardHoldState();
    const QString &message = m_context->ui->copies().statusMessage;
    // Any other message on screen is left alone.
    if (message == kForwardHoldToast || message == kBackwardHoldToast)
        m_context->ui->showPlayerToast(QString());
}
QCoro::Task<void> ViewerControls::resumeFromPrompt()
{
    const SessionHold keep(m_context);
    if (!active())
        co_return;
    PlayerUiPublisher &ui = *m_context->ui;
    const int seconds = ui.copies().resumeSeconds;
    m_context->appendPlayerLog(QStringLiteral("RESUME_CLICK seconds=") + QString::number(seconds));
    // A saved position of 4 s or less only closes the prompt; 5 s is the first that seeks.
    if (seconds <= 4) {
        m_context->appendPlayerLog(QStringLiteral("RESUME_DISMISS"));
        ui.dismissResumePrompt();
        co_return;
    }
    // The prompt closes and the toast shows before the seek is sent, so the viewer gets an answer
    // at once, even if the seek then fails.
    ui.dismissResumePrompt();
    ui.showPlayerToast(QStringLiteral("已跳转到 ") + formatPlaybackTime(seconds));
    m_context->danmaku->resetTimeline();
    const std::shared_ptr<media::MediaPlayer> player = m_context->pipeline.player;
    if (!player)
        co_return;
    const SessionGuard guard = SessionGuard::forOpen(m_context);
    try {
        auto seekTask = player->seek(static_cast<double>(seconds));
        co_await seekTask;
    } catch (const std::exception &e) {
        if (guard.holds())
            m_context->appendPlayerLog(QStringLiteral("RESUME_SEEK_ERROR ") + redactedErrorText(e));
        co_return;
    }
    // Only a completed seek restarts the stall watch, and only while the guard taken before it
    // still holds.
    if (guard.holds())
        m_context->recovery->restartStallWatchIfArmed();
}

void ViewerControls::closeDecodeGuide()
{
    // Cancelled even for an inactive view, so the guide's timer does not fire after the close.
    m_decode.decodeGuideTimer.cancel();
    if (!active())
        return;
    m_context->ui->updatePlayerUiState({.decodeGuideVisible = false});
    m_context->appendPlayerLog(QStringLiteral("DECODE_SETTINGS_GUIDE_TOAST_DISMISSED"));
}

bool ViewerControls::covered() const { return m_context->covered; }

void ViewerControls::setCovered(bool covered)
{
    if (covered == m_context->covered)
        return;
    // The flag and the player's hold are set before the active check, so they follow the page even
    // when the view is inactive. mayHideControls reads the flag, so it must be up to date before
    // showControls runs.
    m_context->covered = covered;
    const std::shared_ptr<media::MediaPlayer> player = m_context->pipeline.player;
    if (player)
        player->holdPaused(covered);
    if (!active())
        return;
    if (!covered) {
        // Back on top as it was left: paused, with its controls up.
        showControls();
        return;
    }
    // Stopping the timer leaves the controls as they are under the other page. The pause is not
    // awaited and its failure is ignored, as holdPaused has already been called.
    m_viewer.controlsHideTimer.cancel();
    if (player && !player->isDisposed())
        startIgnoringFailure(player->pause());
}

} // namespace tavik
