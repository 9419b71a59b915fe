#pragma once

#include "time/OneShotTimer.h"

#include <QString>
#include <chrono>
#include <exception>
#include <optional>

namespace tavik {

// The watchdogs and retries of the current open: open timeout and retry,
// stall and abnormal end, mpv log repeats, resume waiting and intro skip.
// (Progress, history and the next episode are PlaybackProgress's.)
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

    bool resumeWaitLogged = false;
    bool introSkipDone = false;
    bool introSkipInFlight = false;

    // What every open starts afresh.
    void resetForOpen()
    {
        armedRetryKey.reset();
        failureDuringRetry = nullptr;
        retryRunning = false;
        abnormalEndPosition.reset();
        introSkipDone = false;
        introSkipInFlight = false;
        resumeWaitLogged = false;
    }

    void cancelTimers()
    {
        openTimeoutTimer.cancel();
        stallTimer.cancel();
    }
};

} // namespace tavik
