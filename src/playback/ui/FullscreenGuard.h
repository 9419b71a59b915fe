#pragma once

#include "time/OneShotTimer.h"

namespace tavik {

// The check after entering fullscreen that the window really covers its
// monitor, with its recoveries since the last success. The fullscreen code
// arms it; the player's tear-down cancels it.
struct FullscreenGuard {
    OneShotTimer guardTimer;
    int guardRecoveries = 0;

    void cancelFullscreenGuard()
    {
        guardTimer.cancel();
        guardRecoveries = 0;
    }
};

} // namespace tavik
