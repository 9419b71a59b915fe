#pragma once

#include "time/OneShotTimer.h"

#include <chrono>
#include <optional>

namespace tavik {

enum class KeyboardSeekHoldMode { Forward, Backward };

// The arrow keys' tap-or-hold state of the player. The keyboard handling
// fills and drives it; the player's tear-down and every open clear it.
struct KeyboardHoldState {
    // An arrow key pressed and not yet decided between tap and hold.
    std::optional<int> pendingKey;
    std::optional<KeyboardSeekHoldMode> pendingDirection;
    std::optional<std::chrono::milliseconds> pendingStep;
    OneShotTimer holdDecisionTimer;

    // The running hold.
    std::optional<int> heldKey;
    std::optional<KeyboardSeekHoldMode> holdMode;
    // Re-armed after each step while a backward hold runs.
    OneShotTimer backwardRepeatTimer;
    bool wasPlayingBeforeHold = false;
    bool backwardStepInFlight = false;
    std::optional<double> savedSpeed;

    // The direction of a running hold, read by the rate events: during a
    // forward hold a reported rate is shown but not remembered.
    std::optional<KeyboardSeekHoldMode> keyboardHoldMode() const { return holdMode; }

    void clearPendingKeyboardSeek()
    {
        holdDecisionTimer.cancel();
        pendingKey.reset();
        pendingDirection.reset();
        pendingStep.reset();
    }

    void clearKeyboardHoldState()
    {
        backwardRepeatTimer.cancel();
        heldKey.reset();
        holdMode.reset();
        wasPlayingBeforeHold = false;
        backwardStepInFlight = false;
        savedSpeed.reset();
    }
};

} // namespace tavik
