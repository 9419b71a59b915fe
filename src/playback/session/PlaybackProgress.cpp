/*
 * Turns the player's position, duration and buffer reports into stored times, and drives the
 * second ticks, the next-episode request and the watch-history reports from them. A report is
 * stored in the UI publisher, published, then tested for the end of the episode; a position goes
 * on to the tick, which passes one report per new whole second to recovery, intro skip, danmaku
 * and history. History leaves through a short timer during play or through a direct flush, and
 * both end in putWatchHistory. They share m_lastHistorySecond, by which a flush recognises a
 * second already taken.
 */
#include "playback/session/PlaybackProgress.h"

#include "playback/log/LogValues.h"
#include "playback/log/UrlRedaction.h"
#include "playback/session/PlaybackFlagsControl.h"
#include "playback/session/PlaybackRecovery.h"
#include "playback/session/SessionContext.h"
#include "playback/session/PlayerEvents.h"
#include "playback/session/SessionDanmaku.h"
#include "playback/session/SessionHooks.h"
#include "playback/ui/PlayerUiPublisher.h"

#include <algorithm>
#include <cmath>

namespace tavik {

using namespace std::chrono_literals;

namespace {
constexpr std::chrono::milliseconds kHistoryReportDelay{300};
constexpr int kHistoryInterval = 14; // a report once the second is 15 past the last one
constexpr int kHistoryMinSecond = 9; // nothing is reported for the first ten seconds

int wholeSeconds(std::chrono::microseconds time) { return int(time.count() / 1'000'000); }
} // namespace

PlaybackProgress::PlaybackProgress(std::shared_ptr<SessionContext> context, WatchProgressReporter reporter)
    : m_context(context), m_reporter(std::move(reporter))
{
}

void PlaybackProgress::onPosition(Micros position)
{
    if (updatePlaybackTimes(position, std::nullopt, std::nullopt))
        onPositionTick(position);
}

void PlaybackProgress::onDuration(Micros duration)
{
    if (!updatePlaybackTimes(std::nullopt, duration, std::nullopt))
        return;
    const auto context = m_context.lock();
    // Checked against the stored position, so an intro skip that needs the duration does not wait
    // for the next tick.
    if (context->events)
        context->events->checkIntroSkip(context->ui->playbackTimes().position);
    context->appendPlayerLog(QStringLiteral("duration=%1ms").arg(wholeMs(duration)));
}

void PlaybackProgress::onBuffered(Micros buffered) { updatePlaybackTimes(std::nullopt, std::nullopt, buffered); }

bool PlaybackProgress::updatePlaybackTimes(std::optional<Micros> position, std::optional<Micros> duration,
                                           std::optional<Micros> buffered)
{
    const auto context = m_context.lock();
    if (!context || !context->isPlayerActive() || !context->ui)
        return false;
    // Stored before the end check, because checkAutoNext reads position and duration back from the
    // publisher instead of taking them as arguments.
    context->ui->storePlaybackTimes(position, duration, buffered);
    context->ui->publishPlaybackPosition(duration.has_value());
    checkAutoNext(context->flags && context->flags->completed());
    return true;
}

void PlaybackProgress::onPositionTick(Micros position)
{
    const auto context = m_context.lock();
    if (!context || context->reopenPending)
        return;
    const int second = wholeSeconds(position);
    // Reports at 12.2 s and 12.9 s give one tick, 13.0 s the next. The comparison is for equality,
    // so a seek backwards ticks too.
    if (second < 0 || second == m_lastWholeSecond)
        return;
    m_lastWholeSecond = second;
    if (second > 0 && context->config.positionChanged)
        context->config.positionChanged(second);
    bool firstPosition = false;
    // A first report of exactly 0 uses up second 0 without counting as seen; a following 0.04 s is
    // then filtered above, and the position counts as seen from second 1.
    if (position > 0us) {
        m_lastNonZeroPosition = position;
        firstPosition = !std::exchange(m_positionSeen, true);
    }
    if (context->recovery) {
        // The seen mark is already set here, so clearErrorIfPlaying, which asks for it, can
        // succeed on this very tick.
        if (firstPosition)
            context->recovery->onPositionSeen();
        context->recovery->onSecondTick();
        context->recovery->clearErrorIfPlaying();
    }
    if (context->events)
        context->events->checkIntroSkip(position);
    context->danmaku->positionTick(position);
    scheduleHistoryFlush(position);
}

PlaybackProgress::Micros PlaybackProgress::autoNextThreshold(Micros duration)
{
    // An episode of 24 minutes gives 14.4 s, one of 5 minutes is raised from 3 s to 5 s, and one
    // of 45 minutes is cut from 27 s to 15 s.
    const double onePercentMs = double(wholeMs(duration)) * 0.01;
    const qint64 ms = std::clamp<qint64>(std::llround(onePercentMs), 5000, 15000);
    return std::chrono::milliseconds(ms);
}

void PlaybackProgress::checkAutoNext(bool completed)
{
    const auto context = m_context.lock();
    if (!context || !context->ui)
        return;
    const Micros duration = context->ui->playbackTimes().duration;
    const Micros position = context->ui->playbackTimes().position;
    // The completed flag alone is not enough: with 1440 s in all, completion at 1430 s leaves 10 s
    // and asks, while completion at 1400 s leaves 40 s and does not. A position past the duration
    // counts as nothing left.
    const bool due = completed && context->config.nextPart && !m_autoNextAsked && duration > 0us
                     && position > 0us && duration - std::min(duration, position) <= autoNextThreshold(duration);
    if (!due) {
        // Re-armed when completion is gone, not when the position merely moves, so repeated
        // reports at the end ask once.
        if (!completed)
            m_autoNextAsked = false;
        return;
    }
    m_autoNextAsked = true;
    context->appendPlayerLog(QStringLiteral("AUTO_NEXT_PART_REQUEST position=%1ms duration=%2ms")
                                 .arg(wholeMs(position))
                                 .arg(wholeMs(duration)));
    context->ui->showPlayerToast(QStringLiteral("正在播放下一集..."), false);
    // After the frame that shows the toast.
    m_nextPartTimer.start(0ms, [weak = m_context] {
        // The session may have closed or lost its player before the timer fires, so everything is
        // tested again.
        const auto current = weak.lock();
        if (current && current->isPlayerActive() && current->config.nextPart)
            current->config.nextPart();
    });
}

bool PlaybackProgress::signedIn() const
{
    const auto context = m_context.lock();
    return context && context->viewerSession && context->viewerSession->loggedIn;
}

void PlaybackProgress::scheduleHistoryFlush(Micros position)
{
    const auto context = m_context.lock();
    if (!context || !context->request() || !signedIn() || !context->flags)
        return;
    const PlaybackFlagsControl &flags = *context->flags;
    if (!flags.playing() || flags.buffering() || flags.completed())
        return;
    // A seek back pulls the reference along. After a report at 600 s and a jump to 120 s the next
    // is due at 135 s instead of 615 s.
    const int second = wholeSeconds(position);
    if (second < m_lastHistorySecond)
        m_lastHistorySecond = second;
    if (second <= kHistoryMinSecond || second - m_lastHistorySecond <= kHistoryInterval)
        return;
    // Moved when the report is scheduled, before it is sent; flushWatchHistory therefore also asks
    // whether the timer is still running.
    m_lastHistorySecond = second;
    m_historyFlushTimer.start(kHistoryReportDelay, [this, second, weak = m_context] {
        const auto current = weak.lock();
        if (!current)
            return;
        startIgnoringFailure(putWatchHistory(second, current->request()));
    });
}

void PlaybackProgress::flushWatchHistory(const QString &reason, const std::optional<PlayRequest> &given)
{
    const auto context = m_context.lock();
    if (!context || !context->ui)
        return;
    std::optional<PlayRequest> request = given;
    if (!request) {
        // While a reopen is pending, a flush must name its episode; the session's current request
        // is not used for it.
        if (context->reopenPending)
            return;
        request = context->request();
    }
    if (!request || !signedIn())
        return;
    const PlaybackPosition &times = context->ui->playbackTimes();
    // After a reopen the player can show 0 again; the last real position stands in so that the
    // watched place is not lost.
    const Micros position = times.position > 0us ? times.position : m_lastNonZeroPosition;
    // Within the end threshold nothing is flushed. An unknown duration of 0 skips this test.
    if (times.duration > 0us && times.duration - position <= autoNextThreshold(times.duration))
        return;
    const int second = wholeSeconds(position);
    // The same second again is reported only when its periodic report is
    // still waiting: the flush sends it now instead of letting it go.
    if (second <= kHistoryMinSecond || (second == m_lastHistorySecond && !m_historyFlushTimer.isActive()))
        return;
    m_lastHistorySecond = second;
    // Cancelled after the isActive test above, which needs the timer's state, and before sending,
    // so that the waiting report does not follow this one.
    m_historyFlushTimer.cancel();
    context->appendPlayerLog(QStringLiteral("HISTORY_FLUSH reason=%1 second=%2").arg(reason).arg(second));
    startIgnoringFailure(putWatchHistory(second, request));
}

QCoro::Task<void> PlaybackProgress::putWatchHistory(qint64 second, std::optional<PlayRequest> request)
{
    const SessionHold keep(m_context);
    const std::weak_ptr<SessionContext> weak = m_context;
    // The reporter and the weak context are copied into the coroutine, so nothing after the wait
    // reads a member of this object.
    WatchProgressReporter reporter = m_reporter;
    if (!request) {
        if (const auto context = weak.lock())
            request = context->request();
    }
    if (!request || !reporter)
        co_return;
    // Filled by success and failure alike and written once after the try block; a failed report is
    // logged and not repeated.
    QString line;
    try {
        auto reporting = reporter(request->videoId, request->line, request->part, second);
        co_await reporting;
        line = QStringLiteral("HISTORY_PUT id=%1 play=%2 part=%3 second=%4")
                   .arg(request->videoId, request->line, request->part)
                   .arg(second);
    } catch (const std::exception &e) {
        line = QStringLiteral("HISTORY_PUT_ERROR ") + redactedErrorText(e);
    }
    // A report sent by the tear-down still has its line written.
    if (const auto context = weak.lock())
        context->appendPlayerLog(line);
}

void PlaybackProgress::resetForOpen()
{
    m_lastNonZeroPosition = 0us;
    m_positionSeen = false;
    m_lastWholeSecond = -1;
    // Counting from 0 makes the first report due at second 15 for a start at the beginning, and at
    // the first eligible tick for a start at 600 s.
    m_lastHistorySecond = 0;
    m_autoNextAsked = false;
}

void PlaybackProgress::holdForReopen()
{
    // Marked as already asked, so a completed flag still standing from the old file does not ask
    // for the next episode.
    m_autoNextAsked = true;
    m_historyFlushTimer.cancel();
}

void PlaybackProgress::dispose()
{
    // Flushed before the timers are cancelled: a report still waiting for this same second is sent
    // now, whereas with its timer gone the flush would take it as done.
    flushWatchHistory(QStringLiteral("dispose"));
    m_historyFlushTimer.cancel();
    m_nextPartTimer.cancel();
}

} // namespace tavik
