/*
 * Watches mpv's drop counters during playback and, after enough bad ticks in a row, eases the load
 * one step at a time. A self-renewing timer runs the ticks; each compares the counters with the
 * baselines of the tick before, and a full strike streak picks the next action not yet taken: cap
 * the danmaku rate, turn danmaku off or lower the quality. Actions taken are remembered per play
 * request, while baselines, streak and cooldown start afresh at every start. UI frame timings are
 * gathered alongside for the log and do not count towards a strike.
 */
#include "playback/session/PerfGuard.h"

#include "log/CrashLog.h"
#include "log/FrameTimingSource.h"
#include "playback/log/LogValues.h"
#include "playback/log/UrlRedaction.h"
#include "playback/media/MediaPlayer.h"
#include "playback/media/MpvNames.h"
#include "playback/session/DecodePolicy.h"
#include "playback/session/PerfGuardRules.h"
#include "playback/session/PerfSnapshot.h"
#include "playback/session/PlaybackFlagsControl.h"
#include "playback/session/ProbeState.h"
#include "playback/session/QualitySwitch.h"
#include "playback/session/SessionContext.h"
#include "playback/session/SessionDanmaku.h"
#include "playback/ui/PlayerUiPublisher.h"

namespace tavik {

namespace {

// These names are what applyPerfAction compares with the action chosen by choosePerfAction; a name
// that matches none of them would be recorded as taken and change nothing.
const QString kFpsCap = QStringLiteral("danmaku-fps-cap");
const QString kDanmakuOff = QStringLiteral("danmaku-off");
const QString kQualityDown = QStringLiteral("quality-down");

// Indexes into perfCounterBaselines. The order must match the list runPerfGuardTick assigns to the
// baselines.
enum Counter { FrameDrops, DecoderDrops, Mistimed, Delayed };

} // namespace

// Without a UI or a published list the result is empty, which leaves the guard no lower quality to
// find.
QList<QualityOption> publishedQualityOptions(const SessionContext &context)
{
    if (!context.ui || !context.ui->copies().ui.qualityOptions)
        return {};
    return *context.ui->copies().ui.qualityOptions;
}

bool isCurrentUhd(const SessionContext &context)
{
    return isUhdQuality(context.qualityLabel, context.probe->videoWidth, context.probe->videoHeight);
}

PerfGuard::PerfGuard(std::shared_ptr<SessionContext> context) : m_context(std::move(context)) {}

// The listener holds a raw pointer to this object, so it must not outlive it. Zero means that none
// is registered.
PerfGuard::~PerfGuard()
{
    if (m_fields.frameTimingsListener)
        FrameTimingSource::instance().removeListener(m_fields.frameTimingsListener);
}

std::shared_ptr<SessionContext> PerfGuard::live() const { return liveSession(m_context); }

// Starts the guard at once and a single performance snapshot after kSnapshotDelay. The pending
// snapshot is cancelled first, so a quick second start leaves just one.
void PerfGuard::startPerfProbe(const QString &reason)
{
    m_fields.perfStartTimer.cancel();
    const auto context = live();
    if (!context || !context->openKey)
        return;
    const QString key = *context->openKey;
    startPerfGuard(key);
    m_fields.perfStartTimer.start(kSnapshotDelay, [this, weak = m_context, key, reason] {
        const auto current = weak.lock();
        // The delay is long enough for another open to begin; a snapshot under the old key is
        // skipped.
        if (current && current->isPlayerActive() && current->openKey == key)
            startIgnoringFailure(logPerfSnapshot(reason));
    });
}

// Starts the ticks for one open. A new request key also clears the memory of past actions, while a
// reopen under the same key keeps it, so the same relief is not tried from the beginning again.
void PerfGuard::startPerfGuard(const QString &openKey)
{
    const auto context = live();
    if (!context)
        return;
    m_fields.perfTickTimer.cancel();
    const QString series = playRequestKey(context->request()).value_or(kProbeDefaultKey);
    if (m_fields.perfKey != series) {
        // Must run before the values below are noted. If the guard had switched danmaku off,
        // noting first would record "off" as the viewer's own choice and carry it into the next
        // request.
        restoreDanmakuAfterPerfGuard();
        m_fields.perfKey = series;
        m_fields.perfActionsTaken.clear();
        m_fields.danmakuOnBeforeGuard = context->ui->copies().ui.danmakuEnabled;
        m_fields.fpsCapBeforeGuard = m_fields.perfFpsCap;
        if (context->decoding)
            context->decoding->resetForEpisode();
    }
    // -1 means no baseline yet: the first complete reading only fills these in and cannot be a
    // strike.
    m_fields.perfCounterBaselines = {-1, -1, -1, -1};
    m_fields.perfStrikeStreak = 0;
    m_fields.perfCooldownTicks = 0;
    m_fields.perfBusy = false;
    // The listener survives a reopen, so it is added once. In that case the frames gathered so far
    // are taken and, if severe, logged before the new run.
    if (!m_fields.frameTimingsListener) {
        m_fields.uiFrameWindow = UiFrameWindow{};
        m_fields.frameTimingsListener = FrameTimingSource::instance().addListener(
            [this, weak = m_context](const FrameTiming &timing) {
                if (const auto current = weak.lock(); current && !current->disposed)
                    onFrameTiming(timing);
            });
    } else {
        logSevereUiFrames();
    }
    // Arm before ticking: a tick runs at once up to its first wait and may call stopPerfGuard
    // there. Arming afterwards would bring the stopped timer back.
    armTick(openKey);
    startTick(openKey);
}

// Each firing arms the next one, so the chain ends when the timer is cancelled or the context is
// gone or disposed.
void PerfGuard::armTick(const QString &openKey)
{
    m_fields.perfTickTimer.start(kTickPeriod, [this, weak = m_context, openKey] {
        const auto context = weak.lock();
        if (!context || context->disposed)
            return;
        armTick(openKey);
        startTick(openKey);
    });
}

// Runs a tick without waiting for it. Since nobody awaits the task, every exception is caught here
// and written to the crash log.
void PerfGuard::startTick(const QString &openKey)
{
    // The guard and key are parameters, not captures: the coroutine keeps its parameters, whereas
    // captures would die with the lambda when startTick returns.
    auto caught = [](PerfGuard *guard, QString key) -> QCoro::Task<void> {
        try {
            auto ticking = guard->runPerfGuardTick(key);
            co_await ticking;
        } catch (const std::exception &e) {
            writeCrashLog(QStringLiteral("PERF_GUARD_TICK"), redactedErrorText(e), logStack());
        } catch (...) {
            writeCrashLog(QStringLiteral("PERF_GUARD_TICK"), QStringLiteral("unknown error"), logStack());
        }
    };
    caught(this, openKey);
}

// May be called repeatedly. It leaves the delayed snapshot, the actions taken and the busy flag
// alone; startPerfGuard can start the ticks again.
void PerfGuard::stopPerfGuard()
{
    m_fields.perfTickTimer.cancel();
    if (m_fields.frameTimingsListener) {
        FrameTimingSource::instance().removeListener(m_fields.frameTimingsListener);
        m_fields.frameTimingsListener = 0;
    }
    m_fields.uiFrameWindow = UiFrameWindow{};
}

void PerfGuard::onFrameTiming(const FrameTiming &timing)
{
    addFrameTimings(m_fields.uiFrameWindow, std::chrono::microseconds(timing.buildFinish - timing.buildStart),
                    std::chrono::microseconds(timing.rasterFinish - timing.rasterStart));
}

void PerfGuard::logSevereUiFrames()
{
    const UiFrameWindow window = takeUiFrameSnapshot(m_fields.uiFrameWindow);
    if (window.jank33 >= kSevereJank33) {
        if (const auto context = live())
            context->appendPlayerLog(QStringLiteral("PERF_GUARD_UI_SEVERE ") + formatUiFrameSnapshot(window));
    }
}

// One measurement: check that it applies, read the counters, form the deltas, then judge. Every
// way out after perfBusy is set must clear it while the session lives, or all later ticks would
// return early.
QCoro::Task<void> PerfGuard::runPerfGuardTick(QString openKey)
{
    const SessionHold keep(m_context);
    auto context = live();
    // A tick of an older open or an inactive view ends the guard. With no live session the fields
    // are left alone.
    if (!context || !context->isPlayerActive() || context->openKey != openKey) {
        if (context)
            stopPerfGuard();
        co_return;
    }
    // The tick before is still reading or still applying its action; this one is skipped whole.
    if (m_fields.perfBusy)
        co_return;
    const PlaybackFlagsControl *flags = context->flags;
    // Paused, buffering or finished playback says nothing about performance. Dropping the
    // baselines keeps that span out of the next delta; the cooldown is not counted down.
    if (!flags || !flags->playing() || flags->buffering() || flags->completed()) {
        m_fields.perfStrikeStreak = 0;
        m_fields.perfCounterBaselines = {-1, -1, -1, -1};
        m_fields.uiFrameWindow = UiFrameWindow{};
        co_return;
    }
    // The local shared pointer keeps this player alive through the reads even if the pipeline gets
    // another one meanwhile.
    const std::shared_ptr<media::MediaPlayer> player = context->pipeline.player;
    if (!player || !player->isNative()) {
        stopPerfGuard();
        co_return;
    }
    m_fields.perfBusy = true;
    // A local copy, because after a wait the session, and this object with it, may be gone; the
    // member could then no longer be asked.
    const std::weak_ptr<SessionContext> weak = m_context;
    const SessionGuard guard = SessionGuard::forOpen(context);
    context.reset();
    try {
        auto readFrames = readIntProperty(player, media::mpv::frameDropCount);
        const std::optional<qint64> frames = co_await readFrames;
        auto readDecoder = readIntProperty(player, media::mpv::decoderFrameDropCount);
        const std::optional<qint64> decoder = co_await readDecoder;
        auto readFps = readContainerFps(player);
        const std::optional<double> fps = co_await readFps;
        auto readMistimed = readIntProperty(player, media::mpv::mistimedFrameCount);
        const std::optional<qint64> mistimed = co_await readMistimed;
        auto readDelayed = readIntProperty(player, media::mpv::voDelayedFrameCount);
        const std::optional<qint64> delayed = co_await readDelayed;
        if (!guard.holds()) {
            if (liveSession(weak))
                m_fields.perfBusy = false;
            co_return;
        }
        // The two drop counts are required; the other readings may be missing.
        if (!frames || !decoder) {
            m_fields.perfBusy = false;
            co_return;
        }
        auto &base = m_fields.perfCounterBaselines;
        // An optional counter that gives no value does not spoil the tick. One that appears for
        // the first time (baseline -1) or has fallen does, since its delta would be meaningless.
        const auto counted = [&base](Counter counter, const std::optional<qint64> &value) {
            return !value || (base[counter] >= 0 && *value >= base[counter]);
        };
        const bool valid = base[FrameDrops] >= 0 && base[DecoderDrops] >= 0 && *frames >= base[FrameDrops]
                           && *decoder >= base[DecoderDrops] && counted(Mistimed, mistimed)
                           && counted(Delayed, delayed);
        // Meaningful only when valid: with a baseline of -1 and a count of 40 this gives 41, which
        // the check below discards.
        const qint64 frameDelta = *frames - base[FrameDrops];
        const qint64 decoderDelta = *decoder - base[DecoderDrops];
        const qint64 mistimedDelta = mistimed ? *mistimed - base[Mistimed] : 0;
        const qint64 delayedDelta = delayed ? *delayed - base[Delayed] : 0;
        // Moved on before the validity check, so an unusable tick still becomes the start of the
        // next. Counts of 40 and then 52 give no verdict first and a delta of 12 afterwards; a
        // fall from 120 to 3 starts again from 3.
        base = {*frames, *decoder, mistimed.value_or(-1), delayed.value_or(-1)};
        const UiFrameWindow window = takeUiFrameSnapshot(m_fields.uiFrameWindow);
        SessionContext &current = guard.context();
        if (window.jank33 >= kSevereJank33)
            current.appendPlayerLog(QStringLiteral("PERF_GUARD_UI_SEVERE ") + formatUiFrameSnapshot(window));
        if (!valid) {
            m_fields.perfBusy = false;
            co_return;
        }
        // After an action, kCooldownTicks valid ticks pass without judgement, so the action's
        // effect can show before the next one is considered.
        if (m_fields.perfCooldownTicks >= 1) {
            --m_fields.perfCooldownTicks;
            m_fields.perfStrikeStreak = 0;
            m_fields.perfBusy = false;
            co_return;
        }
        // A missing frame rate is passed as 0. A good tick clears the streak: strikes count only
        // in a row.
        if (!isPerfStrike(frameDelta, decoderDelta, mistimedDelta, delayedDelta, fps.value_or(0.0),
                          double(kTickPeriod.count()) / 1000.0)) {
            m_fields.perfStrikeStreak = 0;
            m_fields.perfBusy = false;
            co_return;
        }
        ++m_fields.perfStrikeStreak;
        current.appendPlayerLog(QStringLiteral("PERF_GUARD_STRIKE streak=%1/%2 vo=+%3 decoder=+%4 mistimed=+%5 "
                                               "delayed=+%6 containerFps=%7 ui[%8]")
                                    .arg(m_fields.perfStrikeStreak)
                                    .arg(kStrikesToAct)
                                    .arg(frameDelta)
                                    .arg(decoderDelta)
                                    .arg(mistimedDelta)
                                    .arg(delayedDelta)
                                    .arg(logReal(fps.value_or(0.0)), formatUiFrameSnapshot(window)));
        if (m_fields.perfStrikeStreak < kStrikesToAct) {
            m_fields.perfBusy = false;
            co_return;
        }
        m_fields.perfStrikeStreak = 0;
        const PlayerUiState &ui = current.ui->copies().ui;
        const int cap = effectiveDanmakuFpsCap(ui.danmakuFpsLimit, m_fields.perfFpsCap);
        const bool uhd = isCurrentUhd(current);
        const bool lower = findLowerQuality(publishedQualityOptions(current), current.qualityLabel).has_value();
        const std::optional<QString> action =
            choosePerfAction(m_fields.perfActionsTaken, ui.danmakuEnabled, cap, uhd, lower);
        // Nothing is left to try, so the ticks end until startPerfGuard is called again.
        if (!action) {
            current.appendPlayerLog(
                QStringLiteral("PERF_GUARD_EXHAUSTED vo=+%1 decoder=+%2").arg(frameDelta).arg(decoderDelta));
            stopPerfGuard();
            m_fields.perfBusy = false;
            co_return;
        }
        // Recorded before it is applied, so an action that throws still counts as taken and is not
        // chosen again for this request.
        m_fields.perfActionsTaken.append(*action);
        m_fields.perfCooldownTicks = kCooldownTicks;
        current.appendPlayerLog(QStringLiteral("PERF_GUARD_ACTION action=%1 vo=+%2 decoder=+%3 quality=%4 applied=%5")
                                    .arg(*action)
                                    .arg(frameDelta)
                                    .arg(decoderDelta)
                                    .arg(current.qualityLabel, m_fields.perfActionsTaken.join(QLatin1Char(','))));
        // Not awaited: the snapshot runs beside the action. The action itself is awaited, which
        // keeps perfBusy set and holds off further ticks during a quality switch.
        startIgnoringFailure(logPerfSnapshot(QStringLiteral("perf-guard-") + *action));
        auto applying = applyPerfAction(*action);
        co_await applying;
        // Asks for the session and not for the guard, because a quality switch may open anew and
        // the flag has to be cleared even then.
        if (liveSession(weak))
            m_fields.perfBusy = false;
    } catch (...) {
        // Cleared before the exception goes on to startTick, which logs it.
        if (liveSession(weak))
            m_fields.perfBusy = false;
        throw;
    }
}

QCoro::Task<void> PerfGuard::applyPerfAction(QString action)
{
    const SessionHold keep(m_context);
    const auto context = live();
    if (!context || !context->isPlayerActive())
        co_return;
    // The cap goes to the renderer and not into the published danmaku limit, so the viewer's own
    // setting stays as it is.
    if (action == kFpsCap) {
        m_fields.perfCappedFps = true;
        m_fields.perfFpsCap = kDanmakuFpsCap;
        context->danmaku->updateRenderOptions(m_fields.perfFpsCap);
        context->ui->showToastAndLog(QStringLiteral("检测到持续掉帧，已临时限制弹幕 30FPS"));
    } else if (action == kDanmakuOff) {
        // This flag tells restoreDanmakuAfterPerfGuard that the guard, not the viewer, switched
        // danmaku off.
        m_fields.perfTurnedDanmakuOff = true;
        context->ui->updatePlayerUiState({.danmakuEnabled = false});
        context->danmaku->pauseRenderer();
        context->danmaku->resetTimeline();
        context->danmaku->syncWithPlayback();
        context->ui->showToastAndLog(QStringLiteral("持续掉帧，已暂时关闭弹幕（本集内有效，可手动重新开启）"));
    } else if (action == kQualityDown) {
        const std::optional<QualityOption> lower =
            findLowerQuality(publishedQualityOptions(*context), context->qualityLabel);
        // Looked up again from the current options; without a lower one nothing changes, though
        // the action stays recorded.
        if (!lower)
            co_return;
        context->appendPlayerLog(
            QStringLiteral("PERF_GUARD_QUALITY_DOWN from=%1 to=%2").arg(context->qualityLabel, lower->label));
        context->ui->showToastAndLog(QStringLiteral("持续掉帧，正在自动切换 ") + lower->label + QStringLiteral("..."));
        QualitySwitch *quality = context->quality;
        auto switching = quality->switchQuality(*lower, false);
        co_await switching;
    }
}

// Undoes the danmaku actions for the next request. A lowered quality is not raised again.
void PerfGuard::restoreDanmakuAfterPerfGuard()
{
    const auto context = live();
    if (!context || !context->ui)
        return;
    const bool current = context->ui->copies().ui.danmakuEnabled;
    // Only a switch-off by the guard is reversed: with danmaku on before and turned off by the
    // guard, it comes back on. Otherwise the current state stands, so a viewer's own choice is
    // kept. With both flags cleared, a second call changes neither value.
    const bool restored = m_fields.perfTurnedDanmakuOff ? m_fields.danmakuOnBeforeGuard : current;
    if (m_fields.perfCappedFps)
        m_fields.perfFpsCap = m_fields.fpsCapBeforeGuard;
    m_fields.perfTurnedDanmakuOff = false;
    m_fields.perfCappedFps = false;
    if (restored != current)
        context->ui->updatePlayerUiState({.danmakuEnabled = restored});
    if (context->danmaku) {
        context->danmaku->updateRenderOptions(m_fields.perfFpsCap);
        context->danmaku->syncWithPlayback();
    }
}

// The reason is taken by value because callers start this without waiting, and their string may be
// gone before it ends.
QCoro::Task<void> PerfGuard::logPerfSnapshot(QString reason)
{
    const SessionHold keep(m_context);
    auto logging = writePerfSnapshot(m_context, reason);
    co_await logging;
}

// Cancels the timers as well, since stopPerfGuard alone would leave a delayed snapshot pending.
void PerfGuard::dispose()
{
    m_fields.cancelTimers();
    stopPerfGuard();
}

} // namespace tavik
