#pragma once

#include "settings/PlayerPreferences.h"

#include <QString>

namespace tavik {

// How libmpv decodes for a decoding mode: the "hwdec" value and whether the
// pipeline runs with hardware acceleration. Compatibility mode is always the
// software-safe pipeline with copy-back decoding. The Windows decoder names
// stay as they are: libmpv accepts them on every system and decodes in
// software where they do not exist.
QString hwdecForMode(const QString &qualityLabel, bool compatibility, VideoDecodeMode mode);
bool hardwareForMode(const QString &qualityLabel, bool compatibility, VideoDecodeMode mode);

// Streams whose automatic hardware decoding goes wrong more often than not:
// 4K, 1080, HLS, HEVC and H.264 labels.
bool isRiskyStream(const QString &qualityLabel);

// The copy-back decoder to try after `intent` fell back to software.
QString alternateCopyHwdec(const QString &intent);

// "hwdec-current" says libmpv decodes in software.
bool isSoftwareDecoding(const QString &hwdecCurrent);

} // namespace tavik
