#pragma once

#include "time/OneShotTimer.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace tavik {

// Frame timings of the user interface since the last look.
struct UiFrameWindow {
    int frames = 0;
    int jank16 = 0;
    int jank33 = 0;
    qint64 worstBuildMicros = 0;
    qint64 worstRasterMicros = 0;

    bool operator==(const UiFrameWindow &) const = default;
};

// The performance guard of the current open.
struct PerfGuardFields {
    OneShotTimer perfStartTimer;
    OneShotTimer perfTickTimer;
    bool perfBusy = false;
    UiFrameWindow uiFrameWindow;
    // The registration with the toolkit's frame-timing reports; 0 when off.
    int frameTimingsListener = 0;

    std::optional<QString> perfKey;
    std::array<qint64, 4> perfCounterBaselines{-1, -1, -1, -1};
    int perfStrikeStreak = 0;
    int perfCooldownTicks = 0;
    // The guard's steps of this episode, in the order taken.
    QStringList perfActionsTaken;
    std::optional<int> perfFpsCap;
    bool perfTurnedDanmakuOff = false;
    bool perfCappedFps = false;
    bool danmakuOnBeforeGuard = true;
    std::optional<int> fpsCapBeforeGuard;

    void cancelTimers()
    {
        perfStartTimer.cancel();
        perfTickTimer.cancel();
    }
};

} // namespace tavik
