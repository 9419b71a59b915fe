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
// An error (not an open failure) that names the video pipeline.
bool isVideoStreamErrorText(const QString &text);
// The audio device or output failed.
bool isAudioOutputErrorText(const QString &text);

} // namespace tavik
