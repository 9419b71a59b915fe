#pragma once

#include <QString>

namespace tavik {

// Every http(s) address in the text replaced by one space, so that words
// inside addresses do not count in the tests below.
QString stripUrlsForMatching(const QString &text);
// A failure to open the stream (not of a decoder, the video output or audio).
bool isOpenFailureText(const QString &text);

// Joined "<prefix> <level> <text>" names a failure of decoding, the video
// output or rendering.
bool isVideoOutputErrorText(const QString &prefix, const QString &level, const QString &text);
// What libmpv reports on Linux while it probes a hardware decoder that the
// system lacks, and follows by decoding in software: a Windows decoder it
// does not know ("Unsupported hwdec: d3d11va-copy"), a V4L2 memory-to-memory
// decoder without its device ("h264_v4l2m2m: Could not find a valid device"),
// the codec that therefore would not open ("Could not open codec.") and the
// fallback itself ("Falling back to software decoding."). The "hwdec-current"
// watch handles the software decoding; the picture is fine.
bool isForeignDecoderNotice(const QString &text);
// An error (not an open failure) that names the video pipeline.
bool isVideoStreamErrorText(const QString &text);
// The audio device or output failed.
bool isAudioOutputErrorText(const QString &text);

} // namespace tavik
