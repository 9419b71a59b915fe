/*
 * Applies speed and volume choices to the player and mirrors them in the published UI state. A
 * speed is published after the player has taken it, a volume before it is sent. Volume changes
 * from the slider, the step keys and mute meet in setVolume, which leaves the newest value in one
 * pending slot of ViewerFields. A timer or an immediate call hands that slot to applyVolume;
 * runApplyVolume sends it and then arms the timer again if another value arrived meanwhile. The
 * in-flight flag keeps two sends from overlapping.
 */
#include "playback/session/ViewerAdjustments.h"

#include "playback/log/LogValues.h"
#include "playback/log/UrlRedaction.h"
#include "playback/session/SessionContext.h"
#include "playback/session/SessionDanmaku.h"
#include "playback/session/ViewerFields.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "settings/PlayerPreferences.h"

#include <algorithm>
#include <cmath>

namespace tavik {

namespace {

// A save nobody waits for; its failure leaves the session's value as it is.
QCoro::Task<void> saveQuietly(ViewerAdjustments::Saver saver, double value)
{
    try {
        auto saverTask = saver(value);
        co_await saverTask;
    } catch (...) {
    }
}

} // namespace

QString speedChangedText(double speed)
{
    // Exactly 1.0 gives "1"; other speeds keep two decimals, so 1.5 reads "1.50".
    const QString number = speed == 1.0 ? QStringLiteral("1") : QString::number(speed, 'f', 2);
    return QStringLiteral("已切换到 ") + number + QStringLiteral(" 倍速");
}

ViewerAdjustments::ViewerAdjustments(std::shared_ptr<SessionContext> context, ViewerFields &viewer,
                                     Saver saveSpeed, Saver saveVolume)
    : m_context(std::move(context)),
      m_viewer(viewer),
      m_saveSpeed(std::move(saveSpeed)),
      m_saveVolume(std::move(saveVolume))
{
}

bool ViewerAdjustments::active() const { return m_context && m_context->isPlayerActive(); }

QCoro::Task<void> ViewerAdjustments::setPlaybackSpeed(double value)
{
    const SessionHold keep(m_context);
    if (!active() || !m_context->pipeline.player)
        co_return;
    const double speed = parsePlaybackSpeed(nlohmann::ordered_json(value));
    const SessionGuard guard = SessionGuard::active(m_context);
    // The local copy keeps this player alive across the await even if the pipeline gets another
    // one.
    const std::shared_ptr<media::MediaPlayer> player = m_context->pipeline.player;
    auto setSpeedTask = player->setSpeed(speed);
    co_await setSpeedTask;
    // A throw from setSpeed leaves before this point, so neither a refused speed nor one answered
    // too late is published or saved.
    if (!guard.holds())
        co_return;
    SessionContext &context = guard.context();
    context.ui->updatePlayerUiState({.playbackSpeed = speed});
    if (m_saveSpeed)
        startIgnoringFailure(saveQuietly(m_saveSpeed, speed));
    // The comments move at the new speed.
    if (context.danmaku)
        context.danmaku->updateRenderSpeed(speed);
    context.ui->showToastAndLog(speedChangedText(speed));
}

void ViewerAdjustments::setVolume(bool immediate, double value)
{
    // NaN has to be stopped here, because std::clamp would pass it through unchanged.
    if (!active() || !std::isfinite(value))
        return;
    const double volume = std::clamp(value, 0.0, 100.0);
    if (volume > 0.5)
        m_viewer.lastAudibleVolume = volume;
    m_context->ui->updatePlayerUiState({.volume = volume});
    m_viewer.pendingVolume = volume;
    // A running timer is left alone, not restarted: changes at 0, 20 and 40 ms lead to one send at
    // 45 ms with the value from 40 ms. An immediate change cancels the timer and takes the slot
    // itself.
    if (immediate) {
        m_viewer.volumeDebounceTimer.cancel();
        applyVolume();
    } else if (!m_viewer.volumeDebounceTimer.isActive()) {
        startVolumeTimer();
    }
}

void ViewerAdjustments::stepVolume(double delta)
{
    if (!active())
        return;
    // Steps start from the published volume, not the player's, so a step of 5 from 98 ends at 100.
    const double value = std::clamp(m_context->ui->copies().ui.volume + delta, 0.0, 100.0);
    setVolume(true, value);
    m_context->ui->showToastAndLog(QStringLiteral("音量 ") + QString::number(std::lround(value)) + u'%');
}

void ViewerAdjustments::startVolumeTimer()
{
    const std::weak_ptr<SessionContext> weak = m_context;
    m_viewer.volumeDebounceTimer.start(kVolumeApplyDelay, [this, weak] {
        if (const auto context = weak.lock(); context && context->isPlayerActive())
            applyVolume();
    });
}

void ViewerAdjustments::applyVolume()
{
    // While a send is in flight the pending value stays in its slot, and the end of runApplyVolume
    // finds it there.
    if (!active() || m_viewer.volumeApplyInFlight || !m_viewer.pendingVolume)
        return;
    const double volume = *m_viewer.pendingVolume;
    m_viewer.pendingVolume.reset();
    // Set before the coroutine starts: without a player it runs to its end inside the call and
    // clears the flag, which setting it afterwards would leave stuck.
    m_viewer.volumeApplyInFlight = true;
    startIgnoringFailure(runApplyVolume(volume));
}

QCoro::Task<void> ViewerAdjustments::runApplyVolume(double volume)
{
    const SessionHold keep(m_context);
    const std::weak_ptr<SessionContext> weak = m_context;
    const std::shared_ptr<media::MediaPlayer> player = m_context->pipeline.player;
    // Copied: the player may answer after the session (and this object) went.
    const Saver save = m_saveVolume;
    // The failure is kept for later because logging needs the context, which is checked only after
    // the await.
    std::exception_ptr failure;
    try {
        if (player) {
            auto setVolumeTask = player->setVolume(volume);
            co_await setVolumeTask;
            if (save)
                startIgnoringFailure(saveQuietly(save, volume));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    const auto context = weak.lock();
    // Once the session ended, this object may be gone with it.
    if (!context || !context->isPlayerActive())
        co_return;
    if (failure) {
        context->appendPlayerLog(QStringLiteral("VOLUME_SET_ERROR ") + redactedErrorText(failure));
        context->appendPlayerLog(QStringLiteral("VOLUME_SET_STACK ") + logStack());
    }
    // Cleared after a failure too, or one refused volume would block the later ones.
    m_viewer.volumeApplyInFlight = false;
    if (m_viewer.pendingVolume && !m_viewer.volumeDebounceTimer.isActive())
        startVolumeTimer();
}

void ViewerAdjustments::toggleMute()
{
    if (!active())
        return;
    const double current = m_context->ui->copies().ui.volume;
    const bool muted = !(current > 0.5);
    if (current > 0.5)
        m_viewer.lastAudibleVolume = current;
    // Muting at 60 stores 60 and sends 0; setVolume does not store values up to 0.5, so the next
    // toggle returns to 60.
    const double target = muted ? (m_viewer.lastAudibleVolume > 0.5 ? m_viewer.lastAudibleVolume : 75.0) : 0.0;
    setVolume(true, target);
    m_context->ui->showToastAndLog(muted ? QStringLiteral("音量 ") + QString::number(std::lround(target)) + u'%'
                                         : QStringLiteral("已静音"));
}

} // namespace tavik
