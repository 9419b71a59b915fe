#pragma once

#include "time/OneShotTimer.h"

#include <QString>
#include <chrono>
#include <exception>
#include <optional>

namespace tavik {

// The watchdogs, retries and progress of the current open: open timeout and
// retry, stall and abnormal end, mpv log repeats, history reporting, position
// tracking, resume waiting, intro skip and automatic next episode.
struct RecoveryFields {
    OneShotTimer openTimeoutTimer;

    std::optional<QString> armedRetryKey;
    int ticksSinceRetry = 0;
    std::exception_ptr failureDuringRetry;
    bool retryRunning = false;

    OneShotTimer stallTimer;
    double stallBaseline = -1.0;
    std::optional<std::chrono::microseconds> abnormalEndPosition;

    std::optional<QString> mpvLastLine;
    int mpvRepeatCount = 0;
    bool mpvLastLineIsVideoError = false;

    OneShotTimer historyFlushTimer;
    int lastHistorySecond = 0;

    int lastWholeSecond = -1;
    std::chrono::microseconds lastNonZeroPosition{0};
    bool positionSeen = false;

    bool resumeWaitLogged = false;
    bool introSkipDone = false;
    bool introSkipInFlight = false;
    bool autoNextAsked = false;

    void cancelTimers()
    {
        openTimeoutTimer.cancel();
        stallTimer.cancel();
        historyFlushTimer.cancel();
    }
};

} // namespace tavik
