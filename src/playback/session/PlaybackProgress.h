#pragma once

#include "playback/session/PlayRequest.h"
#include "time/OneShotTimer.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tavik {

struct SessionContext;

// Sends the watched second of an episode to the service
// ("catalog.put_remote_history").
using WatchProgressReporter =
    std::function<QCoro::Task<void>(QString videoId, QString line, QString part, qint64 seconds)>;

// Progress of the session: the player's times and their publication, one
// tick per new whole second, the request for the next episode near the end,
// and the watch-history reports of a signed-in viewer (every 15 s of play, and
// at once on pause, on an episode switch and when the view closes).
class PlaybackProgress {
public:
    using Micros = std::chrono::microseconds;

    PlaybackProgress(std::shared_ptr<SessionContext> context, WatchProgressReporter reporter);

    // The three stream handlers.
    void onPosition(Micros position);
    void onDuration(Micros duration);
    void onBuffered(Micros buffered);

    // Stores the given times and publishes them (at once when a duration is
    // given); false when the player is no longer active.
    bool updatePlaybackTimes(std::optional<Micros> position, std::optional<Micros> duration,
                             std::optional<Micros> buffered);
    void onPositionTick(Micros position);
    void checkAutoNext(bool completed);
    // 1 % of the duration, at least 5 s and at most 15 s.
    static Micros autoNextThreshold(Micros duration);
    void scheduleHistoryFlush(Micros position);
    // Reasons: "pause", "part-switch" (with the episode being left), "dispose".
    void flushWatchHistory(const QString &reason, const std::optional<PlayRequest> &request = std::nullopt);
    QCoro::Task<void> putWatchHistory(qint64 second, std::optional<PlayRequest> request);

    // A new open: ticks, the history reference and the next-episode request
    // start afresh (the pending report survives).
    void resetForOpen();
    // A reopen: no next episode is asked for until its open, and the pending
    // report is dropped.
    void holdForReopen();
    // The next position report ticks again even within the same second.
    void resetTimeline() { m_lastWholeSecond = -1; }

    Micros lastNonZeroPosition() const { return m_lastNonZeroPosition; }
    bool positionSeen() const { return m_positionSeen; }
    // A retry watches its open afresh, as before any position.
    void clearPositionSeen() { m_positionSeen = false; }
    int lastHistorySecond() const { return m_lastHistorySecond; }
    bool autoNextAsked() const { return m_autoNextAsked; }

    // Tear-down: reports the watched position ("dispose") and drops the timers.
    void dispose();

private:
    bool signedIn() const;

    std::weak_ptr<SessionContext> m_context;
    WatchProgressReporter m_reporter;
    int m_lastWholeSecond = -1;
    Micros m_lastNonZeroPosition{0};
    bool m_positionSeen = false;
    int m_lastHistorySecond = 0;
    OneShotTimer m_historyFlushTimer;
    bool m_autoNextAsked = false;
    OneShotTimer m_nextPartTimer;
};

} // namespace tavik
