/*
 * Chooses how video is decoded and moves a running session from one decoder to another. A viewer's
 * choice goes from applyDecodeMode, which shows and saves it and waits for a pipeline turn, to
 * reloadForDecodeMode, which applies the policy and reopens the source if that rebuilt the
 * pipeline. On a second path the player's "hwdec-current" reports pass through onHwdecCurrent into
 * a delayed checkHwdecFallback, and a confirmed fall-back to software goes on to
 * handleHwdecFallback. Both paths share m_fields, and because the session can end during a
 * co_await, they ask a guard or live() before they touch it again.
 */
#include "playback/session/DecodePolicy.h"

#include "playback/log/LogValues.h"
#include "playback/log/UrlRedaction.h"
#include "playback/media/MediaPlayer.h"
#include "playback/media/MpvNames.h"
#include "playback/session/DecodeChoice.h"
#include "playback/session/PerfGuard.h"
#include "playback/session/PerfGuardRules.h"
#include "playback/session/PictureEnhancement.h"
#include "playback/session/PlaybackFlagsControl.h"
#include "playback/session/PlaybackRecovery.h"
#include "playback/session/PlayerCalls.h"
#include "playback/session/ProbeState.h"
#include "playback/session/QualitySwitch.h"
#include "playback/session/SessionContext.h"
#include "playback/session/VideoFallback.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "settings/SettingsStore.h"

namespace tavik {

namespace {

// The video parameters a reload keeps across its reset of the probes.
struct KeptVideoParams {
    std::optional<QDateTime> at;
    int width = 0;
    int height = 0;
    QString signature;
};

} // namespace

DecodePolicy::DecodePolicy(std::shared_ptr<SessionContext> context) : m_context(std::move(context)) {}

// The connection's lambda captures this, so it has to be cut before the object goes, even if
// dispose() was not called; the player may live longer than the policy.
DecodePolicy::~DecodePolicy() { QObject::disconnect(m_hwdecWatch); }

std::shared_ptr<SessionContext> DecodePolicy::live() const { return liveSession(m_context); }

// Derives the hardware flag and the "hwdec" value from the label, the compatibility flag and the
// mode in force, and hands both to VideoFallback. The strings are taken by value because the
// coroutine runs on after its first wait, when the caller's temporaries may be gone. An exception
// from the switch passes through to whoever awaits this task.
QCoro::Task<bool> DecodePolicy::applyHwdecPolicy(QString label, QString reason, bool refreshGuide)
{
    const SessionHold keep(m_context);
    const SessionGuard guard = SessionGuard::active(m_context.lock());
    if (!guard.holds())
        co_return false;
    SessionContext &context = guard.context();
    const VideoDecodeMode mode = m_fields.decodeMode;
    const bool hardware = hardwareForMode(label, context.compatibility, mode);
    const QString hwdec = hwdecForMode(label, context.compatibility, mode);
    context.appendPlayerLog(QStringLiteral("VIDEO_PIPELINE_POLICY reason=%1 quality=%2 decodeMode=%3 compatibility=%4 "
                                           "hardware=%5 hwdec=%6")
                                .arg(reason, label, videoDecodeModeName(mode), logFlag(context.compatibility),
                                     logFlag(hardware), hwdec));
    VideoFallback *fallback = context.fallback;
    auto switching = fallback->switchVideoPipeline(hardware, hwdec, QStringLiteral("quality-policy-") + reason);
    const bool rebuilt = co_await switching;
    // If the session ended during the switch, the caller still learns whether the pipeline was
    // rebuilt, but the options and the guide are left alone.
    if (!guard.holds())
        co_return rebuilt;
    // The source options come after the switch so that they reach the player now in use, which may
    // be a new one.
    auto options = applySessionSourceOptions(guard.contextPtr());
    co_await options;
    if (refreshGuide && guard.holds())
        updateDecodeGuide(label);
    co_return rebuilt;
}

// Offers the guide while the UI shows Auto, the viewer has not dismissed the guide and it has not
// been shown before; otherwise it withdraws the offer, hides the card and stops its timer. The
// first showing sets decodeGuideShownOnce, so a second call in Auto takes the lower branch, even
// while the card is still up.
void DecodePolicy::updateDecodeGuide(const QString &label)
{
    const auto context = live();
    if (!context || !context->ui)
        return;
    const PlayerUiState &ui = context->ui->copies().ui;
    if (ui.decodeMode == VideoDecodeMode::Auto && !ui.decodeGuideDismissed && !m_fields.decodeGuideShownOnce) {
        // This has to be published before the call below, because showDecodeGuideCard reads the
        // flag back from the UI's copies and returns when it is off.
        context->ui->updatePlayerUiState({.decodeGuideAvailable = true});
        context->appendPlayerLog(QStringLiteral("DECODE_SETTINGS_GUIDE_AVAILABLE quality=") + label);
        showDecodeGuideCard(playRequestKey(context->request()));
        return;
    }
    m_fields.decodeGuideTimer.cancel();
    context->ui->updatePlayerUiState({.decodeGuideAvailable = false, .decodeGuideVisible = false});
}

// Puts the card up for 5 seconds. The key names the play request the card belongs to; without one,
// or without a standing offer from updateDecodeGuide, nothing is shown. The first showing is
// marked in memory at once, so later offers stop without waiting for the save.
void DecodePolicy::showDecodeGuideCard(const std::optional<QString> &key)
{
    const auto context = live();
    if (!context || !context->ui)
        return;
    m_fields.decodeGuideTimer.cancel();
    if (!context->ui->copies().ui.decodeGuideAvailable || !key)
        return;
    context->ui->updatePlayerUiState({.decodeGuideVisible = true});
    if (!m_fields.decodeGuideShownOnce) {
        m_fields.decodeGuideShownOnce = true;
        saveInBackgroundLogged(SettingsStore::instance().saveDecodeGuideShownOnce(true), context,
                               QStringLiteral("DECODE_SETTINGS_GUIDE_SHOWN_SAVE"));
    }
    // The session is held weakly, so a pending timer does not prolong its life. Comparing the keys
    // protects a later request: if the card was shown for one episode and another is playing after
    // the 5 seconds, the callback leaves the UI as it is.
    m_fields.decodeGuideTimer.start(kDecodeGuideHideDelay, [weak = m_context, key] {
        const auto current = weak.lock();
        if (!current || !current->isPlayerActive() || playRequestKey(current->request()) != key)
            return;
        current->ui->updatePlayerUiState({.decodeGuideVisible = false});
        current->appendPlayerLog(QStringLiteral("DECODE_SETTINGS_GUIDE_TOAST_AUTO_HIDE"));
    });
}

// Shows and saves the choice first, then waits for the pipeline turn, and numbers each choice so
// that older ones can tell they were overtaken. If Cpu gets number 1 and Auto gets number 2 while
// Cpu still waits, Cpu wakes to find 1 against 2 and returns, and Auto does the reload.
QCoro::Task<void> DecodePolicy::applyDecodeMode(VideoDecodeMode mode)
{
    const SessionHold keep(m_context);
    auto context = live();
    if (!context || !context->isPlayerActive())
        co_return;
    PlayerUiPublisher &ui = *context->ui;
    // The waiting choice is compared before the mode in force. With Auto in force and Cpu waiting,
    // choosing Cpu again is refused, while going back to Auto is a real change and is accepted.
    if (mode == m_fields.chosenMode.value_or(m_fields.decodeMode)) {
        ui.showToastAndLog(QStringLiteral("解码配置已是 ") + videoDecodeModeLabel(mode));
        co_return;
    }
    // The grid and the file take the choice at once; the session takes it
    // when the reload's turn comes.
    const int number = ++m_fields.choiceNumber;
    m_fields.chosenMode = mode;
    const bool cpu = mode == VideoDecodeMode::Cpu;
    EnhanceMode enhance = ui.copies().ui.enhanceMode;
    FrameInterpolationMode frame = ui.copies().ui.frameInterpolationMode;
    // The cpu mode runs without enhancement and frame interpolation, so both are shown as off at
    // once. Other modes keep what the UI shows now.
    if (cpu) {
        enhance = EnhanceMode::Off;
        frame = FrameInterpolationMode::Off;
    }
    m_fields.decodeGuideTimer.cancel();
    ui.updatePlayerUiState({.decodeMode = mode,
                            .decodeGuideAvailable = false,
                            .decodeGuideVisible = false,
                            .enhanceMode = enhance,
                            .frameInterpolationMode = frame});
    // The store keeps the compatibility flag with the mode (cpu turns it on);
    // its one write chain keeps the saves in the order of the choices.
    saveInBackgroundLogged(SettingsStore::instance().saveVideoDecodeMode(mode), context,
                           QStringLiteral("VIDEO_DECODE_MODE_SAVE"), QStringLiteral("保存解码配置失败"));
    // The strong pointer is not carried into the wait; whether the session can still be used is
    // asked afresh through live() when the turn comes.
    context.reset();
    auto waiting = takePipelineTurn(m_context);
    // The turn stays a local of this frame until the reload below has finished, because
    // reloadForDecodeMode works within its caller's turn.
    const std::optional<PipelineQueue::Turn> turn = co_await waiting;
    // Choices made while this one waited: the newest reloads, the others not.
    if (!turn || !live() || number != m_fields.choiceNumber)
        co_return;
    // From here the choice no longer waits. Clearing it before the reload leaves room for a choice
    // made while the reload runs, which fills the field again.
    m_fields.chosenMode.reset();
    auto reloading = reloadForDecodeMode(mode);
    co_await reloading;
}

// Puts the mode in force and then goes one of three ways. Without an open source only the policy
// is applied and the mode counts from the next opening. After a rebuild the source is opened again
// at its old position. After a live change the player simply goes on, and the video parameters
// cleared for the reload are put back.
QCoro::Task<void> DecodePolicy::reloadForDecodeMode(VideoDecodeMode mode)
{
    const SessionHold keep(m_context);
    auto context = live();
    if (!context || !context->isPlayerActive())
        co_return;
    // Both values are set before applyHwdecPolicy runs, because it reads the mode and the
    // compatibility flag from the session instead of taking them as arguments.
    m_fields.decodeMode = mode;
    context->compatibility = mode == VideoDecodeMode::Cpu;
    if (context->compatibility)
        context->ui->updatePlayerUiState(
            {.enhanceMode = EnhanceMode::Off, .frameInterpolationMode = FrameInterpolationMode::Off});
    const QString name = videoDecodeModeName(mode);
    const ActiveSource active = context->probe->activeSource();
    const std::optional<QString> openKey = context->openKey;
    // The active source may carry no label; the session's quality label then takes its place.
    const QString label = active.label().value_or(context->qualityLabel);
    // There is nothing to reopen without both an open key and an address, so this branch ends
    // after the policy and tells the viewer that the mode counts from the next video.
    if (!openKey || !active.url()) {
        const SessionGuard alive = SessionGuard::active(context);
        context.reset();
        auto policy = applyHwdecPolicy(label, QStringLiteral("decode-mode"));
        co_await policy;
        if (!alive.holds())
            co_return;
        alive.context().ui->showToastAndLog(QStringLiteral("已切换为 ") + videoDecodeModeLabel(mode)
                                            + QStringLiteral("，下次打开视频生效"));
        alive.context().appendPlayerLog(QStringLiteral("VIDEO_DECODE_MODE_APPLY active-source=false mode=") + name);
        co_return;
    }
    // The address, headers, position, volume and speed are copied before the switch, since after a
    // rebuild a new player is in place and these values can no longer be read from the old
    // playback.
    const QString url = *active.url();
    const media::HttpHeaders headers = active.headers();
    const std::chrono::microseconds position = context->ui->playbackTimes().position;
    const double volume = context->ui->copies().ui.volume;
    const double speed = context->ui->copies().ui.playbackSpeed;
    context->ui->showPlayerToast(QStringLiteral("正在切换") + label + QStringLiteral("..."), false);
    ProbeState &probe = *context->probe;
    // Kept for the live case: the same player goes on and need not report its parameters a second
    // time. Without them checkHwdecFallback, which waits for a positive width and height, could
    // keep putting itself off.
    const KeptVideoParams kept{probe.videoParamsAt, probe.videoWidth, probe.videoHeight, probe.videoParamsSignature};
    probe.resetVideoProbeCounters();
    probe.rememberActiveSource(headers, label, url);
    context->appendPlayerLog(QStringLiteral("VIDEO_DECODE_MODE_RELOAD mode=%1 quality=%2 position=%3ms")
                                 .arg(name, label)
                                 .arg(wholeMs(position)));
    const SessionGuard guard = SessionGuard::forOpen(context);
    context.reset();
    const QString reason = QStringLiteral("decode-mode-") + name;
    try {
        auto policy = applyHwdecPolicy(label, QStringLiteral("decode-mode"));
        const bool rebuilt = co_await policy;
        if (!guard.holds())
            co_return;
        // A rebuilt pipeline comes with a new player, so the stream has to be opened in it again;
        // the volume, speed and position read above restore what the viewer had.
        if (rebuilt) {
            auto reopening = reopenAtPosition(guard, {url, headers, volume, speed, *openKey, position,
                                                      QStringLiteral("decode-mode"), reason});
            co_await reopening;
        } else {
            // The player and its stream are still the same, so the values kept before the reset
            // are valid again.
            ProbeState &again = *guard.context().probe;
            again.videoParamsAt = kept.at;
            again.videoWidth = kept.width;
            again.videoHeight = kept.height;
            again.videoParamsSignature = kept.signature;
        }
        if (!guard.holds())
            co_return;
        PictureEnhancement *enhancement = guard.context().enhancement;
        // Both ways lead here. The enhancement mode is read from the UI now instead of before the
        // waits, so a change the viewer made in between counts.
        auto enhancing = enhancement->applyEnhancement(guard.context().ui->copies().ui.enhanceMode, false);
        co_await enhancing;
        if (!guard.holds())
            co_return;
        SessionContext &done = guard.context();
        const PlayerUiState &ui = done.ui->copies().ui;
        // A newer choice waiting for its turn stays shown.
        done.ui->updatePlayerUiState({.qualityLabel = label,
                                      .decodeMode = m_fields.chosenMode.value_or(mode),
                                      .enhanceMode = ui.enhanceMode,
                                      .frameInterpolationMode = ui.frameInterpolationMode});
        done.recovery->clearErrorOncePlaying();
        done.ui->showPlayerToast(QStringLiteral("已切换为 ") + videoDecodeModeLabel(mode));
        done.perfGuard->startPerfProbe(reason);
        // The fallback probe goes with a newly opened stream. A live change opened nothing, so it
        // is just logged as a hot swap; the performance probe above runs in both cases.
        if (rebuilt) {
            done.fallback->scheduleFallbackProbe(headers, *openKey, label, reason, url);
            done.appendPlayerLog(QStringLiteral("VIDEO_DECODE_MODE_RELOAD_OK mode=") + name);
        } else {
            done.appendPlayerLog(QStringLiteral("VIDEO_DECODE_MODE_HOTSWAP_OK mode=") + name);
        }
    } catch (const std::exception &e) {
        reportSwitchFailure(guard, redactUrlsInText(redactedErrorText(e)), logStack(), QStringLiteral("切换解码失败："),
                            QStringLiteral("VIDEO_DECODE_MODE_RELOAD"));
    }
}

// Cuts the earlier connection first, so at most one player is watched, and a null player ends the
// watch. The player is also the connection's receiver, so Qt drops the connection by itself when
// the player is destroyed.
void DecodePolicy::watchHwdecCurrent(const std::shared_ptr<media::MediaPlayer> &player)
{
    QObject::disconnect(m_hwdecWatch);
    // No value differs from an empty value here: it means that nothing was reported yet. The new
    // player's first report is therefore handled even when it equals the old player's last one.
    m_fields.hwdecCurrent.reset();
    if (!player)
        return;
    // A shared pointer inside the lambda would be stored in the player's own connection and keep
    // the player alive for as long as that connection stands.
    const std::weak_ptr<media::MediaPlayer> watched = player;
    m_hwdecWatch = QObject::connect(player.get(), &media::MediaPlayer::propertyChanged, player.get(),
                                    [this, weak = m_context, watched](const QString &name, const QVariant &value) {
                                        if (name != media::mpv::hwdecCurrent)
                                            return;
                                        const auto context = weak.lock();
                                        if (!context || !context->isPlayerActive()
                                            || context->pipeline.player != watched.lock())
                                            return;
                                        // An invalid value becomes an empty string, so that losing
                                        // the decoder also counts as a report, which the log shows
                                        // as "(none)".
                                        onHwdecCurrent(value.isValid() ? value.toString() : QString());
                                    });
}

// Drops repeated values, remembers a changed one and then starts or stops the delayed check. If a
// software value is reported and a hardware value follows within 3 seconds, the check is cancelled
// and the session stays as it is, so a short change while a decoder starts causes no switch.
void DecodePolicy::onHwdecCurrent(const QString &reported)
{
    const auto context = live();
    if (!context)
        return;
    const QString value = reported.trimmed();
    if (m_fields.hwdecCurrent == value)
        return;
    // The exchange stores the new value and returns the old one for the log; before the first
    // report there is none, and "(unknown)" is written.
    const std::optional<QString> previous = std::exchange(m_fields.hwdecCurrent, value);
    context->appendPlayerLog(QStringLiteral("HWDEC_CURRENT value=%1 prev=%2 intent=%3")
                                 .arg(value.isEmpty() ? QStringLiteral("(none)") : value,
                                      previous.value_or(QStringLiteral("(unknown)")), context->pipeline.hwdec));
    if (isSoftwareDecoding(value))
        scheduleHwdecCheck();
    else
        cancelHwdecCheck();
}

// A running timer is not started again, so repeated requests cannot push the check away: asked for
// at 0 and at 2 seconds, it still runs at 3.
void DecodePolicy::scheduleHwdecCheck()
{
    if (m_fields.hwdecCheckTimer.isActive())
        return;
    m_fields.hwdecCheckTimer.start(kHwdecCheckDelay, [this, weak = m_context] {
        const auto context = weak.lock();
        if (context && !context->disposed)
            startIgnoringFailure(checkHwdecFallback());
    });
}

void DecodePolicy::cancelHwdecCheck() { m_fields.hwdecCheckTimer.cancel(); }

// Asks the player for the value again instead of relying on the report that started the timer, and
// acts if it still names software decoding. The busy flag keeps a second check out during the read
// and during the handling that may follow it.
QCoro::Task<void> DecodePolicy::checkHwdecFallback()
{
    const SessionHold keep(m_context);
    auto context = live();
    if (!context || !context->isPlayerActive() || m_fields.hwdecCheckBusy)
        co_return;
    const PlaybackFlagsControl *flags = context->flags;
    const bool playing = flags && flags->playing() && !flags->buffering() && !flags->completed();
    // Paused, buffering or finished playback, or a picture without a size yet, gives no ground for
    // a decision, so the check is put off by another 3 seconds instead of being dropped.
    if (!playing || context->probe->videoWidth <= 0 || context->probe->videoHeight <= 0) {
        scheduleHwdecCheck();
        co_return;
    }
    const std::shared_ptr<media::MediaPlayer> player = context->pipeline.player;
    if (!player || !player->isNative())
        co_return;
    // Set after the last of the early returns, so that none of them has to clear it. Each way out
    // below clears it while the session lives; left on, it would keep out later checks.
    m_fields.hwdecCheckBusy = true;
    // This copy lies in the coroutine's frame and can be asked after the wait without touching
    // this object, which may be gone with its session by then.
    const std::weak_ptr<SessionContext> weak = m_context;
    const SessionGuard guard = SessionGuard::active(context);
    context.reset();
    try {
        auto reading = player->getProperty(media::mpv::hwdecCurrent);
        const QString value = (co_await reading).trimmed();
        // If the player was replaced during the read, the answer describes a decoder no longer in
        // use and must not lead to a switch.
        if (!guard.holds() || guard.context().pipeline.player != player) {
            if (liveSession(weak))
                m_fields.hwdecCheckBusy = false;
            co_return;
        }
        SessionContext &current = guard.context();
        // Remembering the value here makes a later identical report count as a repeat in
        // onHwdecCurrent.
        m_fields.hwdecCurrent = value;
        if (isSoftwareDecoding(value)) {
            // In the cpu mode or with compatibility on, software decoding is what was asked for,
            // so it is noted and nothing is changed.
            if (current.compatibility || m_fields.decodeMode == VideoDecodeMode::Cpu) {
                current.appendPlayerLog(QStringLiteral("HWDEC_FALLBACK_OBSERVED mode=cpu record-only"));
            } else {
                current.appendPlayerLog(QStringLiteral("HWDEC_FALLBACK_CONFIRMED intent=%1 quality=%2 video=%3x%4")
                                            .arg(current.pipeline.hwdec, current.qualityLabel)
                                            .arg(current.probe->videoWidth)
                                            .arg(current.probe->videoHeight));
                startIgnoringFailure(current.perfGuard->logPerfSnapshot(QStringLiteral("hwdec-fallback")));
                auto handling = handleHwdecFallback();
                co_await handling;
            }
        }
    } catch (const std::exception &e) {
        guard.appendPlayerLog(QStringLiteral("HWDEC_FALLBACK_CHECK_ERROR ") + redactedErrorText(e));
    }
    if (liveSession(weak))
        m_fields.hwdecCheckBusy = false;
}

// Tries one remedy per call. The first call of an episode switches to the other decoder and
// schedules a new check; if that check still finds software decoding, the next call finds
// altHwdecTried set and goes on to the quality. Below UHD that second step is just a log entry.
QCoro::Task<void> DecodePolicy::handleHwdecFallback()
{
    const SessionHold keep(m_context);
    auto context = live();
    if (!context || !context->isPlayerActive())
        co_return;
    const SessionGuard guard = SessionGuard::active(context);
    if (!m_fields.altHwdecTried) {
        // Marked before the attempt, so a switch that fails or throws is not repeated until
        // resetForEpisode clears the mark.
        m_fields.altHwdecTried = true;
        const QString intent = context->pipeline.hwdec;
        const QString alternative = alternateCopyHwdec(intent);
        if (context->pipeline.player && context->pipeline.player->isNative()) {
            context->appendPlayerLog(QStringLiteral("HWDEC_FALLBACK_ALT_SWITCH from=%1 to=%2").arg(intent, alternative));
            VideoFallback *fallback = context->fallback;
            context.reset();
            try {
                auto switching = fallback->switchHwdecLive(intent, alternative);
                // A successful switch does not yet show that the decoder took hold; the new check
                // finds that out 3 seconds later. A false result ends the handling here too, and
                // an exception alone leads on to the quality step.
                if (co_await switching && guard.holds())
                    scheduleHwdecCheck();
                co_return;
            } catch (const std::exception &e) {
                guard.appendPlayerLog(QStringLiteral("HWDEC_FALLBACK_ALT_SWITCH_ERROR ") + redactedErrorText(e));
            }
            if (!guard.holds())
                co_return;
            context = guard.contextPtr();
        }
    }
    const QString label = context->qualityLabel;
    if (isCurrentUhd(*context)) {
        PerfGuardFields &perf = context->perfGuard->fields();
        const QString down = QStringLiteral("quality-down");
        // The list lives in the performance guard's fields. Once "quality-down" stands in it, a
        // further fall-back does not lower the quality again.
        if (perf.perfActionsTaken.contains(down))
            co_return;
        const std::optional<QualityOption> lower =
            findLowerQuality(publishedQualityOptions(*context), label);
        if (!lower) {
            context->appendPlayerLog(QStringLiteral("HWDEC_FALLBACK_QUALITY_DOWN_UNAVAILABLE quality=") + label);
            co_return;
        }
        // Entered before the switch starts, so that anyone who looks at the list during the wait
        // finds the step already taken.
        perf.perfActionsTaken.append(down);
        perf.perfCooldownTicks = 2;
        context->appendPlayerLog(QStringLiteral("HWDEC_FALLBACK_QUALITY_DOWN from=%1 to=%2").arg(label, lower->label));
        context->ui->showToastAndLog(QStringLiteral("硬件解码不可用，正在自动切换 ") + lower->label + QStringLiteral("..."));
        QualitySwitch *quality = context->quality;
        context.reset();
        auto switching = quality->switchQuality(*lower, false);
        co_await switching;
        co_return;
    }
    context->appendPlayerLog(QStringLiteral("HWDEC_FALLBACK_RECORDED non-4k quality=") + label
                             + QStringLiteral(" 交由掉帧守卫"));
}

// Stops what can still call into this object from outside: the player's signal and the two timers.
// A check that is already running is not stopped here; it ends at its next guard test.
void DecodePolicy::dispose()
{
    QObject::disconnect(m_hwdecWatch);
    m_fields.hwdecCheckTimer.cancel();
    m_fields.decodeGuideTimer.cancel();
}

} // namespace tavik
