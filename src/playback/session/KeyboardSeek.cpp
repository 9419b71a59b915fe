/*
 * Turns presses, repeats and releases of a seek key into either one jump or a hold. A press
 * records key, direction and step as pending in the viewer's keyboardHold; a repeat or the
 * decision timer turns that into a hold, which steps backward on a timer or plays forward at
 * kHoldSpeed. A release before the hold starts seeks once by the recorded step, while a later one
 * ends the hold through ViewerControls. State may change at a co_await, so the session and the key
 * are checked again before a sequence goes on.
 */
#include "playback/session/KeyboardSeek.h"

#include "playback/log/UrlRedaction.h"
#include "playback/session/PlaybackFlagsControl.h"
#include "playback/session/PlaybackRecovery.h"
#include "playback/session/SessionContext.h"
#include "playback/session/SessionDanmaku.h"
#include "playback/session/ViewerControls.h"
#include "playback/session/ViewerFields.h"
#include "playback/ui/PlayerUiPublisher.h"

#include <algorithm>
#include <cmath>

namespace tavik {

using std::chrono::milliseconds;

KeyboardSeek::KeyboardSeek(std::shared_ptr<SessionContext> context, ViewerFields &viewer, ViewerControls &controls)
    : m_context(std::move(context)), m_viewer(viewer), m_controls(controls)
{
}

bool KeyboardSeek::active() const { return m_context->isPlayerActive() && m_context->ui; }

bool KeyboardSeek::isPending(int key, KeyboardSeekHoldMode direction) const
{
    const KeyboardHoldState &hold = m_viewer.keyboardHold;
    return hold.pendingKey == key && hold.pendingDirection == direction;
}

QCoro::Task<void> KeyboardSeek::seekByKeyboard(int key, KeyboardSeekHoldMode direction, bool isRepeat,
                                               milliseconds step)
{
    const SessionHold keep(m_context);
    if (!active())
        co_return;
    KeyboardHoldState &hold = m_viewer.keyboardHold;
    // Once the hold runs, the changed speed or the repeat timer does the work, so further repeats
    // of its key end here.
    if (hold.heldKey == key && hold.holdMode == direction)
        co_return;
    const std::weak_ptr<SessionContext> weak = m_context;
    if (hold.pendingKey && !isPending(key, direction)) {
        auto cancelKeyboardHoldTask = m_controls.cancelKeyboardHold(true);
        co_await cancelKeyboardHoldTask;
        if (weak.expired() || !active())
            co_return;
    }
    if (isPending(key, direction)) {
        // A second plain press changes nothing, as the decision timer already runs. A repeat
        // proves that the key is down, so the hold starts without waiting for the timer.
        if (!isRepeat || hold.heldKey == key)
            co_return;
        hold.holdDecisionTimer.cancel();
    } else {
        hold.pendingKey = key;
        hold.pendingDirection = direction;
        hold.pendingStep = step;
        hold.holdDecisionTimer.cancel();
        hold.holdDecisionTimer.start(kHoldDecisionDelay, [this, weak, key, direction, step] {
            const auto context = weak.lock();
            if (!context || !active())
                return;
            KeyboardHoldState &h = m_viewer.keyboardHold;
            // The captured values are compared with the current ones, so a timer left from a
            // released or replaced press starts no hold.
            if (!isPending(key, direction) || h.pendingStep != step)
                return;
            startIgnoringFailure(startKeyboardHold(key, direction));
        });
        if (!isRepeat)
            co_return;
        // The first event seen for this key is already a repeat: there is no tap to wait for, and
        // the hold starts at once.
        hold.holdDecisionTimer.cancel();
    }
    auto startKeyboardHoldTask = startKeyboardHold(key, direction);
    co_await startKeyboardHoldTask;
}

QCoro::Task<void> KeyboardSeek::startKeyboardHold(int key, KeyboardSeekHoldMode direction)
{
    const SessionHold keep(m_context);
    KeyboardHoldState &hold = m_viewer.keyboardHold;
    if (!active() || !isPending(key, direction) || (hold.heldKey == key && hold.holdMode == direction))
        co_return;
    const std::weak_ptr<SessionContext> weak = m_context;
    auto cancelKeyboardHoldTask = m_controls.cancelKeyboardHold(false);
    co_await cancelKeyboardHoldTask;
    // The key may have come up during the wait, which clears the pending state. Without this check
    // it would be marked as held after its release had already been handled.
    if (weak.expired() || !active() || !isPending(key, direction))
        co_return;
    hold.heldKey = key;
    hold.holdMode = direction;
    const SessionGuard guard = SessionGuard::active(m_context);
    const std::shared_ptr<media::MediaPlayer> player = m_context->pipeline.player;
    const auto stillHeld = [&] { return guard.holds() && hold.heldKey == key && hold.holdMode == direction; };

    if (direction == KeyboardSeekHoldMode::Backward) {
        // Read before the pause below, which would otherwise make a playing video look paused when
        // the hold began.
        hold.wasPlayingBeforeHold = m_context->flags && m_context->flags->playing();
        if (hold.wasPlayingBeforeHold && player) {
            try {
                auto pauseTask = player->pause();
                co_await pauseTask;
            } catch (const std::exception &e) {
                // A failed pause is only logged; the backward steps are seeks and go on without
                // it.
                guard.appendPlayerLog(QStringLiteral("KEYBOARD_HOLD_BACKWARD_PAUSE_ERROR ") + redactedErrorText(e));
                guard.appendPlayerLog(QStringLiteral("KEYBOARD_HOLD_BACKWARD_PAUSE_STACK at startKeyboardHold"));
            }
        }
        if (!stillHeld())
            co_return;
        m_context->ui->showToastAndLog(QStringLiteral("2x 快退中"), false);
        // Armed before the first step is awaited, so the interval counts from the start of the
        // hold and not from the end of a slow seek.
        armBackwardRepeat();
        auto stepBackwardHoldTask = stepBackwardHold();
        co_await stepBackwardHoldTask;
        co_return;
    }

    // Taken before the UI state is set to kHoldSpeed, or the hold's own speed would be saved as
    // the one from before it.
    hold.savedSpeed = m_context->ui->copies().ui.playbackSpeed;
    try {
        if (player) {
            auto setSpeedTask = player->setSpeed(kHoldSpeed);
            co_await setSpeedTask;
        }
    } catch (const std::exception &e) {
        guard.appendPlayerLog(QStringLiteral("KEYBOARD_HOLD_FORWARD_ERROR ") + redactedErrorText(e));
        guard.appendPlayerLog(QStringLiteral("KEYBOARD_HOLD_FORWARD_STACK at startKeyboardHold"));
        // With no speed change there is no hold to keep, but the state is cleared only while the
        // guard still holds for this session.
        if (guard.holds())
            hold.clearKeyboardHoldState();
        co_return;
    }
    if (!stillHeld())
        co_return;
    m_context->ui->updatePlayerUiState({.playbackSpeed = kHoldSpeed}, false);
    if (m_context->danmaku)
        m_context->danmaku->updateRenderSpeed(kHoldSpeed);
    m_context->ui->showToastAndLog(QStringLiteral("2x 快进中"), false);
}

// The repeat timer is one-shot and re-armed by each tick, so a cancelled
// hold leaves nothing running.
void KeyboardSeek::armBackwardRepeat()
{
    KeyboardHoldState &hold = m_viewer.keyboardHold;
    hold.backwardRepeatTimer.cancel();
    const std::weak_ptr<SessionContext> weak = m_context;
    hold.backwardRepeatTimer.start(kBackwardStepInterval, [this, weak] {
        const auto context = weak.lock();
        if (!context || !active())
            return;
        KeyboardHoldState &h = m_viewer.keyboardHold;
        if (!h.heldKey || h.holdMode != KeyboardSeekHoldMode::Backward)
            return;
        // Re-armed even when the step is skipped: a tick that finds a seek still running drops its
        // step, so slow seeks don't pile up.
        armBackwardRepeat();
        if (!h.backwardStepInFlight)
            startIgnoringFailure(stepBackwardHold());
    });
}

QCoro::Task<void> KeyboardSeek::stepBackwardHold()
{
    const SessionHold keep(m_context);
    KeyboardHoldState &hold = m_viewer.keyboardHold;
    if (hold.backwardStepInFlight)
        co_return;
    hold.backwardStepInFlight = true;
    const SessionGuard guard = SessionGuard::active(m_context);
    try {
        auto seekByOffsetTask = seekByOffset(-kBackwardStep, false);
        co_await seekByOffsetTask;
    } catch (const std::exception &e) {
        guard.appendPlayerLog(QStringLiteral("KEYBOARD_SEEK_ERROR ") + redactedErrorText(e));
    }
    if (guard.holds())
        hold.backwardStepInFlight = false;
}

QCoro::Task<void> KeyboardSeek::handleArrowKeyUp(int key)
{
    const SessionHold keep(m_context);
    KeyboardHoldState &hold = m_viewer.keyboardHold;
    if (key != hold.heldKey && key != hold.pendingKey)
        co_return;
    // Both values are copied first because the clearing below wipes the pending step, which a tap
    // still needs for its seek.
    const bool wasHeld = hold.heldKey == key;
    const std::optional<milliseconds> step = hold.pendingStep;
    hold.clearPendingKeyboardSeek();
    if (!active())
        co_return;
    if (wasHeld) {
        auto cancelKeyboardHoldTask = m_controls.cancelKeyboardHold(false, key);
        co_await cancelKeyboardHoldTask;
        co_return;
    }
    if (!step)
        co_return;
    const SessionGuard guard = SessionGuard::active(m_context);
    try {
        auto seekByOffsetTask = seekByOffset(*step, true);
        co_await seekByOffsetTask;
    } catch (const std::exception &e) {
        guard.appendPlayerLog(QStringLiteral("KEYBOARD_SEEK_ERROR ") + redactedErrorText(e));
    }
}

QCoro::Task<void> KeyboardSeek::seekByOffset(milliseconds offset, bool showToast)
{
    const SessionHold keep(m_context);
    if (!active())
        co_return;
    const PlaybackPosition &times = m_context->ui->playbackTimes();
    const qint64 durationMs = std::chrono::duration_cast<milliseconds>(times.duration).count();
    const qint64 target = std::chrono::duration_cast<milliseconds>(times.position).count() + offset.count();
    // A duration under 1 ms counts as unknown and sets no upper limit. The max keeps the upper
    // bound from falling below 0, which std::clamp does not allow. With position 95000, offset
    // 10000 and duration 100000, the target 105000 becomes 100000; with duration 0 it stays
    // 105000. Position 3000 with offset -10000 gives 0.
    const qint64 upper = durationMs >= 1 ? durationMs : std::max<qint64>(target, 0);
    const qint64 clamped = std::clamp<qint64>(target, 0, upper);
    if (m_context->danmaku)
        m_context->danmaku->resetTimeline();
    const std::shared_ptr<media::MediaPlayer> player = m_context->pipeline.player;
    const SessionGuard guard = SessionGuard::active(m_context);
    if (player) {
        // The player takes seconds, so 100000 ms is passed as 100.0. A failure leaves this method,
        // and both callers log it.
        auto seekTask = player->seek(static_cast<double>(clamped) / 1000.0);
        co_await seekTask;
    }
    if (!guard.holds())
        co_return;
    if (m_context->recovery)
        m_context->recovery->restartStallWatchIfArmed();
    if (showToast) {
        // The sign picks the verb and the number is cut to whole seconds: -10000 shows as 10 with
        // the backward wording.
        const QString verb = offset.count() < 0 ? QStringLiteral("已快退 ") : QStringLiteral("已快进 ");
        m_context->ui->showToastAndLog(verb + QString::number(std::abs(offset.count()) / 1000) + QStringLiteral(" 秒"));
    }
}

} // namespace tavik
