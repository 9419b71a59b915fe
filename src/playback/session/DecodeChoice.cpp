/*
 * Maps a decoding mode and a quality label to libmpv's decoder choice by plain string and enum
 * rules, and names the fallback once that choice ended in software.
 */
#include "playback/session/DecodeChoice.h"

#include "playback/session/PerfGuardRules.h"

namespace tavik {

namespace {
const QString kAutoCopy = QStringLiteral("auto-copy");
const QString kAutoSafe = QStringLiteral("auto-safe");
const QString kD3d11vaCopy = QStringLiteral("d3d11va-copy");
const QString kDxva2Copy = QStringLiteral("dxva2-copy");
} // namespace

QString hwdecForMode(const QString &qualityLabel, bool compatibility, VideoDecodeMode mode)
{
    // Takes precedence over the mode, even an explicit D3d11va.
    if (compatibility)
        return kAutoCopy;
    switch (mode) {
    case VideoDecodeMode::Auto:
        // A label containing "1080" picks d3d11va-copy; one that isRiskyStream() rejects gets
        // auto-safe.
        return isRiskyStream(qualityLabel) ? kD3d11vaCopy : kAutoSafe;
    case VideoDecodeMode::AutoSafe:
        return kAutoSafe;
    case VideoDecodeMode::AutoCopy:
    case VideoDecodeMode::Cpu:
        return kAutoCopy;
    case VideoDecodeMode::Gpu:
        return kD3d11vaCopy;
    case VideoDecodeMode::D3d11va:
        return QStringLiteral("d3d11va");
    case VideoDecodeMode::Dxva2Copy:
        return kDxva2Copy;
    case VideoDecodeMode::Dxva2:
        return QStringLiteral("dxva2");
    }
    return kAutoSafe;
}

bool hardwareForMode(const QString &, bool compatibility, VideoDecodeMode mode)
{
    // The label has no influence here. For Cpu this is false although hwdecForMode() still names
    // auto-copy.
    return !compatibility && mode != VideoDecodeMode::Cpu;
}

bool isRiskyStream(const QString &qualityLabel)
{
    if (isUhdQuality(qualityLabel, 0, 0))
        return true;
    const QString lower = qualityLabel.toLower();
    // Substring match on the lowered text, so "HEVC" and "hevc" both count.
    for (const char *word : {"1080", "hls", "hevc", "h265", "h.265", "h264", "h.264"}) {
        if (lower.contains(QLatin1String(word)))
            return true;
    }
    return false;
}

QString alternateCopyHwdec(const QString &intent)
{
    // d3d11va-copy leads to dxva2-copy; every other intent, dxva2-copy included, leads to
    // d3d11va-copy.
    return intent != kD3d11vaCopy ? kD3d11vaCopy : kDxva2Copy;
}

bool isSoftwareDecoding(const QString &hwdecCurrent)
{
    // An empty value is treated like "no".
    return hwdecCurrent.isEmpty() || hwdecCurrent == QLatin1String("no");
}

} // namespace tavik
