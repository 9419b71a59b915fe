#pragma once

#include "playback/session/PlayerKeyMap.h"
#include "time/OneShotTimer.h"

#include <chrono>
#include <functional>
#include <optional>

namespace tavik {

// Makes one hold of an arrow key out of whatever the platform reports while
// the key is held, so that a hold lasts from the first press to the last
// release. Wayland's repeats come marked; X11 sends each repeat as a release
// and a press with the same time stamp, which the toolkit marks only when
// the press is already queued as it reads the release: otherwise both arrive
// unmarked, as a real key-up and key-down. So a release of an arrow key
// waits at most kRepeatGap for a press of the same key. The stamps decide
// what that press is: the same stamp as the release makes the pair one
// repeat, another stamp a new tap (a fast double tap is two taps however
// close together). Only where the platform gives no stamps does the wait
// alone decide.
class KeyRepeatFilter {
public:
    static constexpr std::chrono::milliseconds kRepeatGap{40};
    using Deliver = std::function<bool(const PlayerKeyEvent &)>;

    explicit KeyRepeatFilter(Deliver deliver) : m_deliver(std::move(deliver)) {}

    // One event as the toolkit reported it: `event.kind` Down for a press,
    // Up for a release; `autoRepeat` as the toolkit marked it; `stamp` the
    // platform's time stamp of the event in milliseconds (0: none given).
    // Returns whether the event is handled.
    bool handle(PlayerKeyEvent event, bool autoRepeat, quint64 stamp = 0);

private:
    static bool isArrow(int key);
    // A waiting release of another key goes on first, so the order stays.
    bool flushRelease();

    Deliver m_deliver;
    std::optional<PlayerKeyEvent> m_release;
    quint64 m_releaseStamp = 0;
    OneShotTimer m_releaseTimer;
};

} // namespace tavik
