/*
 * Measures the gap between frame starts and calls frames running while gap and age stay within the
 * slack.
 */
#include "VideoFramePacing.h"

namespace tavik {

void VideoFramePacing::frameStarted(Micros now)
{
    m_gap = m_lastFrame.count() < 0 ? Micros{-1} : now - m_lastFrame;
    m_lastFrame = now;
}

bool VideoFramePacing::framesRunning(Micros now) const
{
    if (m_gap.count() < 0)
        return false;
    return m_gap <= slack() && now <= nextFrameLatest();
}

} // namespace tavik
