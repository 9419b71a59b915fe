#pragma once

#include "time/OneShotTimer.h"

#include <QString>
#include <optional>

namespace tavik {

// The player events' state of the current open: mpv log repeats, the wait for
// the resume offer and the intro skip. (Recovery is PlaybackRecovery's,
// progress PlaybackProgress's.)
struct PlayerEventFields {
    std::optional<QString> mpvLastLine;
    int mpvRepeatCount = 0;
    bool mpvLastLineIsVideoError = false;

    bool resumeWaitLogged = false;
    bool introSkipDone = false;
    bool introSkipInFlight = false;
    // Counts the opens, so that a skip still running knows whether a newer
    // open has taken over its fields.
    int openSerial = 0;

    // What every open starts afresh.
    void resetForOpen()
    {
        ++openSerial;
        introSkipDone = false;
        introSkipInFlight = false;
        resumeWaitLogged = false;
    }
};

} // namespace tavik
