/*
 * Puts the watch data of one open back to its starting values in two depths: the shallow reset
 * keeps the active source, and the deep one builds on it and empties the source too.
 */
#include "playback/session/ProbeState.h"

namespace tavik {

void ProbeState::resetVideoProbeCounters()
{
    // A probe still waiting belongs to the attempt before, so both timers stop along with its
    // counts.
    cancelTimers();
    fallbackDone = false;
    fallbackAttempts = 0;
    audioRecoveryAttempts = 0;
    recentVideoOutputError = false;
    videoParamsAt.reset();
    videoWidth = 0;
    videoHeight = 0;
    videoParamsSignature.clear();
}

void ProbeState::resetProbeState()
{
    resetVideoProbeCounters();
    m_active = ActiveSource();
}

void ProbeState::rememberActiveSource(const media::HttpHeaders &headers, const QString &label, const QString &url)
{
    m_active.m_url = url;
    m_active.m_headers = headers;
    m_active.m_label = label;
}

void ProbeState::cancelTimers()
{
    fallbackProbeTimer.cancel();
    audioRecoveryTimer.cancel();
}

} // namespace tavik
