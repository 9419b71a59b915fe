#pragma once

#include "playback/media/MediaTypes.h"

#include <QString>

namespace tavik {

// What one of libmpv's log messages tells the session.
enum class MpvMessageMeaning {
    // Logged, nothing more (an error among them is shown by the error path).
    Note,
    // A line of a hardware-decoder probe: libmpv tries a decoder this system
    // lacks and goes on in software. Nothing failed for the viewer.
    DecoderProbe,
    // The connection failed, timed out, was reconnected or ended early.
    NetworkFault,
    // The decoder or demuxer met broken or missing data: the trace of a
    // failing stream, which the stall and network watch judge, never of a
    // failing video output.
    DamagedData,
    // The stream could not be opened.
    OpenFailure,
    // The video output or the decoding pipeline fails.
    VideoOutputFault,
};

// Where a message comes from: the player's streams, the file (open) they
// were on and the message's number there.
struct MpvMessageOrigin {
    const void *streams = nullptr;
    quint64 file = 0;
    quint64 number = 0;
    bool operator==(const MpvMessageOrigin &) const = default;
};

// The one reader of libmpv's messages, written from what libmpv 0.35 with
// FFmpeg 5.1 prints here (the captures under tests/playback/data/mpv-messages).
//
// A decoder probe: "AVHWDeviceContext: Cannot load libcuda.so.1" and
// "Unsupported hwdec: d3d11va-copy" are probes of one line each; a hardware
// wrapper's probe runs from its first "<codec>_<method>: …" line
// ("h264_v4l2m2m: Could not find a valid device", "h264_v4l2m2m: can't
// configure decoder") through the "Could not open codec." it ends in, or
// "Falling back to software decoding.". The state of a probe lasts one probe
// of one file: a new open or a new player starts the reader afresh, so a
// "Could not open codec." outside a probe is read as the failure it is.
//
// A stream that stalls or is cut short: FFmpeg's http protocol reconnects
// ("http: Will reconnect at …", "http: Stream ends prematurely at …"), then
// the demuxer and the decoder meet the hole ("Packet corrupt", "partial
// file", "h264: Invalid NAL unit size …", "Error while decoding frame!") and
// libmpv ends the file as if it were complete.
//
// Messages are read once each, whichever of the error and log streams asks
// first; the other gets the same meaning.
class MpvMessageReader {
public:
    MpvMessageMeaning read(const media::LogMessage &message, const MpvMessageOrigin &origin);

    // A probe began and has not fallen back yet.
    bool probing() const { return m_probing; }
    // The network of `file` (its streams and file; the number does not count)
    // failed: a time-out, a reconnect, a body cut short. An end that follows
    // is no completion.
    bool networkFailed(const MpvMessageOrigin &file) const
    {
        return m_networkFailed && file.streams == m_last.streams && file.file == m_last.file;
    }

    // Pure readings, without the probe state.
    static bool isDecoderWrapperLine(const QString &text);
    static bool isNetworkFaultText(const QString &prefix, const QString &text);
    static bool isDamagedDataText(const QString &prefix, const QString &text);

private:
    MpvMessageMeaning readFresh(const media::LogMessage &message);

    MpvMessageOrigin m_last;
    MpvMessageMeaning m_lastMeaning = MpvMessageMeaning::Note;
    bool m_probing = false;
    bool m_networkFailed = false;
};

} // namespace tavik
