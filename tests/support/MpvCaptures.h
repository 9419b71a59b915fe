#pragma once

#include "playback/media/MediaTypes.h"

#include <QList>
#include <QString>

namespace tavik::test {

// libmpv's own log messages as the real libmpv of this machine printed them,
// recorded by capture_mpv_messages into tests/playback/data/mpv-messages:
// "decode-<mode>" (a clip in each decoding mode), "stream-stalled",
// "stream-truncated" and "stream-silent". Empty (and a test failure) when the
// capture is missing.
QList<media::LogMessage> capturedMpvMessages(const QString &name);

} // namespace tavik::test
