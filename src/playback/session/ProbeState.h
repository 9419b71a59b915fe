#pragma once

#include "playback/media/MediaTypes.h"
#include "time/OneShotTimer.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace tavik {

// The source actually handed to the player.
class ActiveSource {
public:
    const std::optional<QString> &url() const { return m_url; }
    // The headers stay as they were handed over: the player's copy cannot be
    // changed from outside.
    const media::HttpHeaders &headers() const { return m_headers; }
    const std::optional<QString> &label() const { return m_label; }

private:
    friend class ProbeState;
    std::optional<QString> m_url;
    media::HttpHeaders m_headers;
    std::optional<QString> m_label;
};

// What the watchdogs of one open have learnt about the video output and the
// audio device, and the source being played. Every open starts it afresh; a
// retry of the same source keeps the source.
class ProbeState {
public:
    // Video-output fallback.
    OneShotTimer fallbackProbeTimer;
    bool fallbackDone = false;
    int fallbackAttempts = 0;
    bool recentVideoOutputError = false;
    // Audio-device recovery.
    OneShotTimer audioRecoveryTimer;
    int audioRecoveryAttempts = 0;
    // The last video parameters reported.
    std::optional<QDateTime> videoParamsAt;
    int videoWidth = 0;
    int videoHeight = 0;
    QString videoParamsSignature;

    const ActiveSource &activeSource() const { return m_active; }

    // A new open: counters, timers, video parameters and the active source.
    void resetProbeState();
    // The same source again (a retry, a new decode mode): all but the source.
    void resetVideoProbeCounters();
    void rememberActiveSource(const media::HttpHeaders &headers, const QString &label, const QString &url);
    // Tear-down.
    void cancelTimers();

private:
    ActiveSource m_active;
};

} // namespace tavik
