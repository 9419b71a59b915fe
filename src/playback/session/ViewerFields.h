#pragma once

#include "time/OneShotTimer.h"
#include "playback/ui/FullscreenGuard.h"
#include "playback/ui/KeyboardHoldState.h"

#include <optional>

namespace tavik {

// The viewer-facing state of the player besides the published UI state:
// pointer, fullscreen, the controls' hide timer, keyboard hold-to-seek and
// the volume and speed controls.
struct ViewerFields {
    bool pointerOverControls = false;
    // A fullscreen sequence is running.
    bool fullscreenBusy = false;
    FullscreenGuard fullscreenGuard;
    OneShotTimer controlsHideTimer;
    KeyboardHoldState keyboardHold;

    // The last volume above 0.5 (what unmuting returns to).
    double lastAudibleVolume = 75.0;
    bool volumeApplyInFlight = false;
    std::optional<double> pendingVolume;
    OneShotTimer volumeDebounceTimer;
    std::optional<double> pendingSpeed;
    OneShotTimer speedRetryTimer;
    bool speedApplyInFlight = false;
    bool speedChangedMeanwhile = false;
};

} // namespace tavik
