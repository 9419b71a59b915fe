#pragma once

#include <chrono>

namespace tavik {

// Whether the window is drawing frame after frame (the bullet comments
// moving, a fade running): then a new picture from libmpv needs no frame of
// its own, since the next frame draws it anyway, within one display interval.
// Asking for one besides would make the window draw a frame for the picture
// between two of the comments' frames, and every such frame redraws the
// whole scene and the picture. When the window is idle between pictures (a
// clip playing alone), the picture asks for its frame at once.
class VideoFramePacing {
public:
    using Micros = std::chrono::microseconds;
    explicit VideoFramePacing(Micros displayInterval) : m_interval(displayInterval) {}

    void setDisplayInterval(Micros interval) { m_interval = interval; }
    // At the start of each frame of the window.
    void frameStarted(Micros now);
    // Whether a frame is due within an interval without being asked for:
    // the last two frames came less than one and a half intervals apart,
    // and the last no longer ago than that.
    bool framesRunning(Micros now) const;
    // The latest a running frame is still expected: one and a half
    // intervals after the last.
    Micros nextFrameLatest() const { return m_lastFrame + slack(); }

private:
    Micros slack() const { return m_interval * 3 / 2; }
    Micros m_interval;
    Micros m_lastFrame{-1};
    Micros m_gap{-1}; // between the last two frames; negative: fewer than two so far
};

} // namespace tavik
