#pragma once

#include "settings/PlayerPreferences.h"
#include "time/OneShotTimer.h"

#include <QString>
#include <optional>

namespace tavik {

// Decoding, the decode guide and enhancement, besides what the UI state
// already holds (the decode mode shown, prompt dismissed, guide available
// and showing, enhancement mode and frame interpolation).
struct DecodeFields {
    // The mode the session decodes with (the policy of every open, switch and
    // reload): set by the settings load, by the reload that applies the
    // viewer's choice and by the compatibility fallback. The grid shows the
    // viewer's newest choice from the click on.
    VideoDecodeMode decodeMode = VideoDecodeMode::Auto;
    // The viewer's newest choice that no reload has taken yet, and the number
    // of the newest choice: a reload whose number is no longer the newest
    // leaves the work to the one that is.
    std::optional<VideoDecodeMode> chosenMode;
    int choiceNumber = 0;
    // The last "hwdec-current" seen.
    std::optional<QString> hwdecCurrent;
    OneShotTimer hwdecCheckTimer;
    bool hwdecCheckBusy = false;
    bool altHwdecTried = false;
    bool decodeGuideShownOnce = false;
    OneShotTimer decodeGuideTimer;
};

} // namespace tavik
