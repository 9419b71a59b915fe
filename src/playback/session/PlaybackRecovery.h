#pragma once

#include "playback/source/QualityChoice.h"
#include "time/OneShotTimer.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace tavik {

struct SessionContext;

// Recovery of the current open: the open timeout (20 s buffering at 0
// before any position), the one automatic retry per open key (fresh sources
// from the service, the same quality reopened at the old position), the
// position restore after any reopen, the buffering-stall watchdog and the
// abnormal-end check. Owns their timers and state; every step re-checks its
// open key after each wait.
class PlaybackRecovery {
public:
    using Micros = std::chrono::microseconds;
    static constexpr std::chrono::milliseconds kOpenTimeout{20'000};
    static constexpr std::chrono::milliseconds kStallTimeout{20'000};
    // A cache that grows by more than this between two checks is not stalled.
    static constexpr double kStallGrowthSeconds = 0.25;

    explicit PlaybackRecovery(std::shared_ptr<SessionContext> context);

    // --- open timeout and retry ---
    void armOpenTimeout(const QString &openKey);
    // True when the failure is taken care of (a retry started or running, or
    // it came while the open still chose its source); false when the caller
    // must show it.
    bool retryOpenOnFailure(const QString &reason, bool ignoreDuringRetry = false, bool playAfterReopen = true);
    QCoro::Task<void> retryAfterOpenFailure(QString reason, QString retryKey, QString oldLabel, bool play);
    // The request's options resolved anew; none on failure or for an empty list.
    QCoro::Task<std::optional<QualityOptionList>> refreshPlaybackOptions(QString reason);
    QCoro::Task<void> restorePlaybackPosition(QString openKey, Micros target, QString reason);
    // The per-second tick: five seconds of play under a retry key earn the open another retry.
    void onSecondTick();
    // The retry key of `openKey`: its base (up to "|open-retry") with "|open-retry-<number>".
    static QString retryKeyOf(const QString &openKey, int number);

    // --- stall and abnormal end ---
    // The buffering flag changed (after the session took it).
    void onBufferingChanged(bool buffering);
    void armStallWatchdog(const QString &openKey);
    // A fresh baseline (read now) and the watchdog armed for `openKey`.
    void startStallWatch(const QString &openKey);
    // The first position of the open was reported.
    void onPositionSeen();
    QCoro::Task<void> checkBufferingStall(QString openKey);
    // After a seek: an armed watchdog starts its count and baseline again.
    void restartStallWatchIfArmed();
    // True when the completion was an abnormal end (a retry was asked for).
    bool checkAbnormalEof();
    // max(60 s, 4 % of the duration).
    static Micros abnormalEndTolerance(Micros duration);

    bool retryRunning() const { return m_retryRunning; }
    const std::optional<QString> &armedRetryKey() const { return m_armedRetryKey; }
    double stallBaseline() const { return m_stallBaseline; }
    bool stallWatchArmed() const { return m_stallTimer.isActive(); }
    bool openTimeoutArmed() const { return m_openTimeoutTimer.isActive(); }

    // The playback error goes once a reopen actually plays (its file started,
    // playing, not buffering, a position shown): at once when it already does.
    void clearErrorOncePlaying();
    // The flags changed: a pending clear of the error may be due.
    void clearErrorIfPlaying();

    // A new open: no retry armed or running, no abnormal end remembered.
    void resetForOpen();
    // Tear-down: every timer cancelled.
    void dispose();

private:
    void showFailure(const QString &error, const QString &toast);

    std::weak_ptr<SessionContext> m_context;
    OneShotTimer m_openTimeoutTimer;
    std::optional<QString> m_armedRetryKey;
    int m_ticksSinceRetry = 0;
    std::optional<QString> m_failureDuringRetry;
    bool m_retryRunning = false;
    OneShotTimer m_stallTimer;
    double m_stallBaseline = -1.0;
    std::optional<Micros> m_abnormalEndPosition;
    // The silence being watched: the address and the place where buffering
    // began, and when its watch is due (monotonic time).
    struct Silence {
        QString url;
        Micros position{0};
        Micros due{0};
    };
    std::optional<Silence> m_silence;
    // The error a reopen clears once it plays; none: nothing pending.
    std::optional<std::optional<QString>> m_errorToClear;
    // "已重新获取播放地址" waits for the retried file to play.
    bool m_retryToastPending = false;
};

} // namespace tavik
