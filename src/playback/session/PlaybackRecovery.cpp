/*
 * Brings a failed or stuck open back to life once, and tells the viewer when that does not work. A
 * timeout or a reported failure enters retryOpenOnFailure, which gives the open a new key and
 * starts a coroutine that resolves the sources again, waits for its turn on the pipeline, reopens
 * the file and seeks back to the old place. The open key is the shared guard: work that finds
 * another key after a wait gives up. The second ticks and flags of normal play later re-arm the
 * retry and clear the shown error.
 */
#include "playback/session/PlaybackRecovery.h"

#include "playback/log/LogValues.h"
#include "playback/log/UrlRedaction.h"
#include "playback/media/Gate.h"
#include "playback/media/MediaPlayer.h"
#include "playback/media/PlayerStreams.h"
#include "playback/session/DecodePolicy.h"
#include "playback/session/PerfGuard.h"
#include "playback/session/PictureEnhancement.h"
#include "playback/session/PlaybackFlagsControl.h"
#include "playback/session/PlaybackProgress.h"
#include "playback/session/PlayerCalls.h"
#include "playback/session/ProbeState.h"
#include "playback/session/SessionContext.h"
#include "playback/session/SessionDanmaku.h"
#include "playback/session/SessionHooks.h"
#include "playback/session/VideoFallback.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "time/Clock.h"

#include <array>
#include <cmath>

namespace tavik {

using namespace std::chrono_literals;

namespace {

// Positions up to this one are not worth a seek; the file then just starts from its beginning.
constexpr std::chrono::microseconds kRestoreMinimum = 3s;
// Pauses before each try, not absolute times: the tries come at least 0, 250, 950 and 2150 ms
// after the file has loaded. The "/4" in the log text of restorePlaybackPosition must match the
// number of entries.
constexpr std::array<std::chrono::milliseconds, 4> kRestoreWaits{0ms, 250ms, 700ms, 1200ms};
const QString kRetryMarker = QStringLiteral("|open-retry");

QCoro::Task<void> pause(std::chrono::milliseconds delay)
{
    if (delay <= 0ms)
        co_return;
    // The gate is local and nothing here opens it, so the wait runs for its full delay.
    media::Gate never;
    auto waitTask = never.wait(delay);
    co_await waitTask;
}

} // namespace

PlaybackRecovery::PlaybackRecovery(std::shared_ptr<SessionContext> context) : m_context(context) {}

QString PlaybackRecovery::retryKeyOf(const QString &openKey, int number)
{
    // An earlier retry suffix is cut off first, so keys do not grow: "a|open-retry-3" with number
    // 4 becomes "a|open-retry-4".
    const qsizetype cut = openKey.indexOf(kRetryMarker);
    const QString base = cut < 0 ? openKey : openKey.left(cut);
    return base + kRetryMarker + QLatin1Char('-') + QString::number(number);
}

void PlaybackRecovery::showFailure(const QString &error, const QString &toast)
{
    const auto context = m_context.lock();
    if (!context || !context->ui)
        return;
    // Otherwise the message about a renewed address could still follow this failure.
    m_retryToastPending = false;
    context->ui->showFailure(error, toast);
    // The viewer reads the failure, not a spinner that turns on: nothing
    // more is going to come of this open.
    if (context->flags)
        context->flags->updatePlaybackFlags(std::nullopt, false, std::nullopt);
}

// --- open timeout ---

void PlaybackRecovery::armOpenTimeout(const QString &openKey)
{
    // Stopped before the checks, so the timer of the previous open goes even when there is no
    // request to watch.
    m_openTimeoutTimer.cancel();
    const auto context = m_context.lock();
    if (!context || !context->request())
        return;
    // The key is captured by value: when another open has taken over, the callback finds a
    // different key and stays silent.
    m_openTimeoutTimer.start(kOpenTimeout, [this, openKey] {
        const auto current = m_context.lock();
        // No position of this open yet: a retry or reopen at a later place
        // still shows the old position while its file has sent nothing.
        if (!current || !current->isPlayerActive() || current->openKey != openKey || !current->flags->buffering()
            || current->progress->positionSeen())
            return;
        current->appendPlayerLog(QStringLiteral("OPEN_TIMEOUT key=") + openKey);
        // True means that the failure is taken care of, also when a running retry merely noted it;
        // the message is shown here only when no retry is possible.
        if (!retryOpenOnFailure(QStringLiteral("打开超时")))
            showFailure(QStringLiteral("打开超时"), QStringLiteral("播放失败：打开超时（请尝试切换清晰度或线路）"));
    });
}

// --- retry ---

bool PlaybackRecovery::retryOpenOnFailure(const QString &reason, bool ignoreDuringRetry, bool playAfterReopen)
{
    // The result tells the caller who handles the failure: true when it is retried, noted or
    // ignored here, false when the caller has to show it.
    const auto context = m_context.lock();
    if (!context || !context->openKey || !context->request())
        return false;
    const ActiveSource &active = context->probe->activeSource();
    // Without a label no quality is known that a retry could look for, so the failure is logged
    // and counted as handled.
    if (!active.label()) {
        context->appendPlayerLog(QStringLiteral("OPEN_FAILURE_IGNORED_DURING_TRANSITION key=") + *context->openKey);
        return true;
    }
    // A second failure does not start a second retry. It is kept for the running one, which reads
    // it at its end, unless the caller asked to have it ignored.
    if (m_retryRunning) {
        if (!ignoreDuringRetry)
            m_failureDuringRetry = reason;
        return true;
    }
    // This open is itself a retry that has not yet played long enough for onSecondTick to re-arm
    // it. Refusing here keeps a dead address from being retried forever.
    if (m_armedRetryKey == context->openKey)
        return false;
    // The rising number makes the new key differ from the old one, which turns the failed open's
    // pending timers and continuations stale.
    ++context->openSequenceNumber;
    const QString key = retryKeyOf(*context->openKey, context->openSequenceNumber);
    context->openKey = key;
    m_armedRetryKey = key;
    m_ticksSinceRetry = 0;
    m_failureDuringRetry.reset();
    m_retryRunning = true;
    // The retry's address is watched afresh.
    m_silence.reset();
    m_retryToastPending = false;
    // The old position stays on display, so without this the open timeout would take the retry as
    // already playing.
    context->progress->clearPositionSeen();
    // The failing file's last reports must not count for the retry's open.
    if (context->pipeline.player)
        context->pipeline.player->streams().expectNewFile();
    context->probe->resetVideoProbeCounters();
    const QString label = *active.label();
    context->appendPlayerLog(QStringLiteral("OPEN_FAILURE_RETRY key=%1 quality=%2").arg(key, label));
    context->ui->showPlayerToast(QStringLiteral("播放地址已失效，正在重新获取..."), false);
    // Started last, because the coroutine compares the session's key with its own from its first
    // lines and relies on the state reset above.
    startIgnoringFailure(retryAfterOpenFailure(reason, key, label, playAfterReopen));
    return true;
}

QCoro::Task<void> PlaybackRecovery::retryAfterOpenFailure(QString reason, QString retryKey, QString oldLabel, bool play)
{
    const SessionHold keep(m_context);
    // Yields the session only while the player is active and the key is still this retry's; null
    // after a wait means that another open or the end of the view has replaced it.
    const auto current = [this, retryKey]() -> std::shared_ptr<SessionContext> {
        auto context = m_context.lock();
        return context && context->isPlayerActive() && context->openKey == retryKey ? context : nullptr;
    };
    Micros reopenAt = 0us;
    if (auto context = current()) {
        reopenAt = context->ui->playbackTimes().position;
        // A failed file may already have put the display back to the start. With 0 s shown and 754
        // s as the last real position, the retry aims at 754 s. Read before the first wait, while
        // these values still belong to the failed open.
        if (reopenAt <= kRestoreMinimum && context->progress->lastNonZeroPosition() > reopenAt)
            reopenAt = context->progress->lastNonZeroPosition();
    }
    auto refreshPlaybackOptionsTask = refreshPlaybackOptions(QStringLiteral("open-failure"));
    const std::optional<QualityOptionList> options = co_await refreshPlaybackOptionsTask;
    if (!current()) {
        m_retryRunning = false;
        co_return;
    }
    // The reopen is a change of the pipeline: it waits for the one running,
    // which the retry key makes stop at its next check.
    auto waiting = takePipelineTurn(m_context);
    // The turn stays in this coroutine's frame until it returns, so it spans the reopen, the seek
    // back and the enhancement.
    const std::optional<PipelineQueue::Turn> turn = co_await waiting;
    if (!turn || !current()) {
        if (liveSession(m_context))
            m_retryRunning = false;
        co_return;
    }
    std::optional<QualityOption> chosen;
    if (options) {
        // The quality the viewer had comes first. If the new list lacks it, the default pick is
        // taken, but only with an address and without the vipOnly mark.
        chosen = findQualityByLabel(**options, oldLabel, true);
        if (!chosen) {
            const QualityOption fallback = pickQuality(**options, QString(), QString(), false);
            if (!fallback.url.isEmpty() && !fallback.vipOnly)
                chosen = fallback;
        }
    }
    // Reached when the refresh failed, gave no options or offered nothing usable.
    if (!chosen) {
        showFailure(reason, QStringLiteral("播放失败：%1（重新获取播放地址失败，请尝试切换清晰度或线路）").arg(reason));
        m_retryRunning = false;
        co_return;
    }
    const QualityOption quality = *chosen;
    try {
        // Not tested for null: there is no wait since the check after the turn.
        auto context = current();
        context->ui->updatePlayerUiState({.qualityLabel = quality.label, .qualityOptions = *options});
        if (context->danmaku)
            context->danmaku->resetTimeline();
        // Remembered before the open, so a later failure looks for the quality actually in use,
        // which may be the fallback and not oldLabel.
        context->probe->rememberActiveSource(quality.headers, quality.label, quality.url);
        DecodePolicy *decoding = context->decoding;
        PictureEnhancement *enhancement = context->enhancement;
        PerfGuard *perfGuard = context->perfGuard;
        // The local reference is let go before the wait and fetched again through current()
        // afterwards, which also notices a replaced open. The helpers needed meanwhile were read
        // out above.
        context.reset();
        auto policy = decoding->applyHwdecPolicy(quality.label, QStringLiteral("open-failure-retry"),
                                              quality.label != oldLabel);
        co_await policy;
        context = current();
        if (!context) {
            m_retryRunning = false;
            co_return;
        }
        context.reset();
        auto autoDisableEnhanceFor4kTask = enhancement->autoDisableEnhanceFor4k();
        co_await autoDisableEnhanceFor4kTask;
        context = current();
        if (!context) {
            m_retryRunning = false;
            co_return;
        }
        // Failures noted so far came before the new address was opened; from here on they count
        // against the retry.
        m_failureDuringRetry.reset();
        // Read before the open and applied again after it, so the new file plays at the viewer's
        // volume and speed.
        const double volume = context->ui->copies().ui.volume;
        const double speed = context->ui->copies().ui.playbackSpeed;
        const auto player = context->pipeline.player;
        std::optional<double> start;
        // Microseconds become seconds: 754,000,000 gives 754.0. At 3 s or less no start is passed.
        if (reopenAt > kRestoreMinimum)
            start = reopenAt.count() / 1e6;
        context.reset();
        auto openTask = player->open(quality.url, quality.headers, play, start);
        co_await openTask;
        context = current();
        if (!context) {
            m_retryRunning = false;
            co_return;
        }
        // If this fires while the retry is still running, the timeout is noted in
        // m_failureDuringRetry and decides the outcome below. If it fires later, the armed key
        // refuses another retry and the failure is shown.
        armOpenTimeout(retryKey);
        auto prefs = applyPlaybackPrefs(context, QStringLiteral("open-failure-retry"), speed, volume);
        context.reset();
        co_await prefs;
        // The start passed to open is not relied on alone: this checks the position reached and
        // seeks again where needed.
        auto restorePlaybackPositionTask = restorePlaybackPosition(retryKey, reopenAt, QStringLiteral("open-failure-retry"));
        co_await restorePlaybackPositionTask;
        context = current();
        if (!context) {
            m_retryRunning = false;
            co_return;
        }
        auto enhancing = enhancement->applyEnhancement(context->ui->copies().ui.enhanceMode, false);
        context.reset();
        co_await enhancing;
        context = current();
        if (!context) {
            m_retryRunning = false;
            co_return;
        }
        if (!m_failureDuringRetry) {
            // Said once the retried file plays, with its error gone.
            m_retryToastPending = true;
            // Called after the toast flag is set, since it may find the file already playing and
            // use up that flag at once.
            clearErrorOncePlaying();
            perfGuard->startPerfProbe(QStringLiteral("open-failure-retry"));
            if (context->fallback)
                context->fallback->scheduleFallbackProbe(quality.headers, retryKey, quality.label,
                                                         QStringLiteral("open-failure-retry"), quality.url);
            context->appendPlayerLog(QStringLiteral("OPEN_FAILURE_RETRY_OK quality=") + quality.label);
        } else {
            const QString failure = redactedErrorText(*m_failureDuringRetry);
            showFailure(failure, QStringLiteral("播放失败：%1（已自动重试，请尝试切换清晰度或线路）").arg(failure));
            context->appendPlayerLog(QStringLiteral("OPEN_FAILURE_RETRY_DEAD ") + failure);
        }
    } catch (const std::exception &e) {
        const QString stack = logStack();
        // An error of a retry that has been replaced is neither shown nor logged; the newer open
        // reports for itself.
        if (const auto context = current()) {
            const QString error = redactedErrorText(e);
            showFailure(error, QStringLiteral("播放失败：%1（已自动重试，请尝试切换清晰度或线路）").arg(error));
            context->appendPlayerLog(QStringLiteral("OPEN_FAILURE_RETRY_ERROR ") + error);
            context->appendPlayerLog(QStringLiteral("OPEN_FAILURE_RETRY_STACK ") + stack);
        }
    }
    // Success, a noted failure and an exception all arrive here. Until the retry re-arms, a
    // further failure of this key is refused and shown.
    m_retryRunning = false;
}

QCoro::Task<std::optional<QualityOptionList>> PlaybackRecovery::refreshPlaybackOptions(QString reason)
{
    const SessionHold keep(m_context);
    const auto context = m_context.lock();
    if (!context || !context->request())
        co_return std::nullopt;
    // Request, resolution and log function are taken before the wait, so the result belongs to the
    // episode asked for even if the session moves on; the caller checks for that.
    const PlayRequest request = *context->request();
    const SourceResolution resolution = context->sourceResolution();
    const media::PlayerLogFn log = context->playerLogFn();
    const auto started = Clock::instance().monotonic();
    try {
        auto resolvePlaybackSourceTask = resolvePlaybackSource(request, resolution);
        const ResolvedSource source = co_await resolvePlaybackSourceTask;
        const qsizetype count = source.options ? source.options->size() : 0;
        log(QStringLiteral("PLAYBACK_REFRESH_OK reason=%1 ms=%2 options=%3")
                .arg(reason)
                .arg(wholeMs(Clock::instance().monotonic() - started))
                .arg(count));
        // An empty list is reported like a failed resolution, so the caller has one case to
        // handle.
        if (count == 0)
            co_return std::nullopt;
        co_return source.options;
    } catch (const std::exception &e) {
        log(QStringLiteral("PLAYBACK_REFRESH_ERROR reason=%1 %2").arg(reason, redactedErrorText(e)));
        log(QStringLiteral("PLAYBACK_REFRESH_STACK ") + logStack());
    }
    co_return std::nullopt;
}

QCoro::Task<void> PlaybackRecovery::restorePlaybackPosition(QString openKey, Micros target, QString reason)
{
    const SessionHold keep(m_context);
    const std::weak_ptr<SessionContext> weak = m_context;
    const qint64 t = wholeMs(target);
    const auto log = [&weak](const QString &line) {
        if (const auto context = weak.lock())
            context->appendPlayerLog(line);
    };
    if (target <= kRestoreMinimum) {
        log(QStringLiteral("PLAYBACK_POSITION_RESTORE_SKIP reason=%1 target=%2ms below-min=true").arg(reason).arg(t));
        co_return;
    }
    // A seek before the reopened file is loaded only fails: the tries count
    // from its loading.
    if (const auto context = weak.lock()) {
        // Bounded by the open timeout, and the outcome is not looked at: the tries begin either
        // way and check the session themselves.
        auto loading = media::waitFileLoaded(context->pipeline.player, kOpenTimeout);
        co_await loading;
    }
    for (int attempt = 1; attempt <= int(kRestoreWaits.size()); ++attempt) {
        auto pauseTask = pause(kRestoreWaits[attempt - 1]);
        co_await pauseTask;
        const auto context = weak.lock();
        const QString tag = QStringLiteral("reason=%1 attempt=%2/4 target=%3ms").arg(reason).arg(attempt).arg(t);
        if (!context || !context->isPlayerActive() || context->openKey != openKey) {
            log(QStringLiteral("PLAYBACK_POSITION_RESTORE_ABORT ") + tag + QStringLiteral(" stale-opening=true"));
            co_return;
        }
        const qint64 c = wholeMs(context->ui->playbackTimes().position);
        // Negative while playback is behind the target, positive once it is past it.
        const qint64 d = c - t;
        const QString where = tag + QStringLiteral(" current=%1ms").arg(c);
        // The first two tries seek without this test, so a position that looks right early on is
        // still confirmed by a seek. From the third, a target of 754,000 ms and a current 753,200
        // ms count as restored.
        if (attempt >= 3 && std::abs(d) <= 2000) {
            log(QStringLiteral("PLAYBACK_POSITION_RESTORE_OK ") + where);
            co_return;
        }
        // Playback has run past the target, for example 757,000 ms against 754,000 ms; a seek
        // would throw the viewer back.
        if (attempt >= 3 && d > 2000) {
            log(QStringLiteral("PLAYBACK_POSITION_RESTORE_SKIP ") + where + QStringLiteral(" current-ahead=true"));
            co_return;
        }
        // Well into the file yet far before the target, such as 120 s against 754 s, suggests that
        // the viewer has moved, and that choice stands. At 5 s it still looks like a fresh start,
        // and the seek is repeated.
        if (attempt >= 2 && c > 10000 && t - c > 15000) {
            log(QStringLiteral("PLAYBACK_POSITION_RESTORE_SKIP ") + where + QStringLiteral(" possible-manual-seek=true"));
            co_return;
        }
        const auto player = context->pipeline.player;
        try {
            auto seekTask = player->seek(target.count() / 1e6);
            co_await seekTask;
            restartStallWatchIfArmed();
            log(QStringLiteral("PLAYBACK_POSITION_RESTORE_SEEK ") + where);
        } catch (const std::exception &e) {
            // The first two words of the tag are kept, the reason and the attempt, and the target
            // is left out. A failed seek does not end the loop; the next try follows after its
            // pause.
            log(QStringLiteral("PLAYBACK_POSITION_RESTORE_ERROR ") + tag.section(QLatin1Char(' '), 0, 1)
                + QLatin1Char(' ') + redactedErrorText(e));
            log(QStringLiteral("PLAYBACK_POSITION_RESTORE_STACK ") + logStack());
        }
    }
}

void PlaybackRecovery::onSecondTick()
{
    const auto context = m_context.lock();
    if (!context || !m_armedRetryKey || m_armedRetryKey != context->openKey)
        return;
    // The fifth tick of the retried open re-arms it, so a later failure of the same open gets a
    // retry of its own. Ticks arriving under another key do not count.
    if (++m_ticksSinceRetry > 4) {
        m_armedRetryKey.reset();
        context->appendPlayerLog(QStringLiteral("OPEN_FAILURE_RETRY_REARM key=") + context->openKey.value_or(QString()));
    }
}

void PlaybackRecovery::clearErrorOncePlaying()
{
    const auto context = m_context.lock();
    if (!context || !context->ui)
        return;
    // Remembers which error is on display, so that later ticks clear this one and not a newer one.
    m_errorToClear = context->ui->copies().lastError();
    clearErrorIfPlaying();
}

void PlaybackRecovery::clearErrorIfPlaying()
{
    const auto context = m_context.lock();
    // Called on every second tick, and does nothing unless clearErrorOncePlaying has left an error
    // to clear.
    if (!m_errorToClear || !context || !context->flags || !context->ui)
        return;
    // A newer failure shows its own error.
    if (context->ui->copies().lastError() != *m_errorToClear) {
        m_errorToClear.reset();
        m_retryToastPending = false;
        return;
    }
    // Playing the reopened file: it has started, runs and has shown a position.
    const auto &player = context->pipeline.player;
    // The playing flag may still come from the failing file, so the awaited file must have arrived
    // and a position must have been seen since the retry began.
    if (!context->flags->playing() || context->flags->buffering() || (player && player->streams().awaitingFile())
        || !context->progress->positionSeen())
        return;
    m_errorToClear.reset();
    context->ui->updatePlayerUiState({.playbackError = ErrorChange::clear()});
    // The flag is taken and cleared in one step, so the toast appears once per retry, and not at
    // all when the error is cleared without one.
    if (std::exchange(m_retryToastPending, false))
        context->ui->showPlayerToast(QStringLiteral("已重新获取播放地址"));
}

void PlaybackRecovery::resetForOpen()
{
    m_errorToClear.reset();
    m_retryToastPending = false;
    m_silence.reset();
    // A new open starts with its retry unused. The open timer is left alone: its callback compares
    // keys, and armOpenTimeout replaces it.
    m_armedRetryKey.reset();
    m_failureDuringRetry.reset();
    m_retryRunning = false;
    m_abnormalEndPosition.reset();
}

void PlaybackRecovery::dispose()
{
    // Stops the timers only; a retry waiting at this moment ends itself when its next check finds
    // the session gone or inactive.
    m_openTimeoutTimer.cancel();
    m_stallTimer.cancel();
}

} // namespace tavik
