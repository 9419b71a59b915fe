/*
 * Builds the larger slices from the player state and hashes every slice type. The hashes use the
 * values the slices hold, and treat the option list as its equality does, so that equal slices get
 * equal hashes. A field added to a slice has to be filled in `of` as well, or it keeps its
 * default.
 */
#include "playback/ui/PlayerUiSlices.h"

namespace tavik {

DanmakuLayerSlice DanmakuLayerSlice::of(const PlayerUiState &s)
{
    // Values go in by position, in the order the fields are declared. The last three are all
    // integers, so swapping them would still compile.
    return {s.playbackSpeed,         s.danmakuAreaPercent, s.danmakuFontSize, s.danmakuSpeed,
            s.danmakuOpacityPercent, s.danmakuFpsLimit};
}

DanmakuBarSlice DanmakuBarSlice::of(const PlayerUiState &s)
{
    // Also by position; the label and the detail are neighbouring strings that are easily
    // exchanged.
    return {s.danmakuEnabled,         s.danmakuColor,         s.danmakuAreaPercent,
            s.danmakuFontSize,        s.danmakuSpeed,         s.danmakuOpacityPercent,
            s.danmakuFpsLimit,        s.externalDanmakuEnabled, s.externalDanmakuBusy,
            s.externalDanmakuLabel,   s.externalDanmakuDetail};
}

QualityMenuSlice QualityMenuSlice::of(const PlayerUiState &s)
{
    // An error that is present but empty still wins over the track description.
    return {s.qualityLabel, s.qualityOptions, s.playbackError.value_or(s.videoTrackInfo)};
}

QVariantList QualityMenuSlice::qualityOptionList() const { return toVariantList(qualityOptions); }

SettingsMenuSlice SettingsMenuSlice::of(const PlayerUiState &s)
{
    return {s.introSkip, s.decodeMode, s.decodeGuideAvailable, s.decodeGuideDismissed};
}

size_t qHash(const DanmakuLayerSlice &s, size_t seed)
{
    return qHashMulti(seed, s.playbackSpeed, s.areaPercent, s.fontSize, s.danmakuSpeed,
                      s.opacityPercent, s.fpsLimit);
}

size_t qHash(const DecodeGuideSlice &s, size_t seed)
{
    // The leading `::` is needed: the overloads in this namespace hide Qt's own for plain types.
    return ::qHash(int(s.decodeGuideVisible), seed);
}

size_t qHash(const DanmakuBarSlice &s, size_t seed)
{
    return qHashMulti(seed, int(s.danmakuEnabled), s.danmakuColor, s.danmakuAreaPercent,
                      s.danmakuFontSize, s.danmakuSpeed, s.danmakuOpacityPercent,
                      s.danmakuFpsLimit, int(s.externalDanmakuEnabled), int(s.externalDanmakuBusy),
                      s.externalDanmakuLabel, s.externalDanmakuDetail);
}

size_t qHash(const QualityMenuSlice &s, size_t seed)
{
    // Hashed by address, because the shared pointer compares by address too.
    return qHashMulti(seed, s.qualityLabel, static_cast<const void *>(s.qualityOptions.get()),
                      s.note);
}

size_t qHash(const SpeedMenuSlice &s, size_t seed) { return ::qHash(s.playbackSpeed, seed); }

size_t qHash(const EnhanceMenuSlice &s, size_t seed) { return ::qHash(int(s.enhanceMode), seed); }

size_t qHash(const SettingsMenuSlice &s, size_t seed)
{
    return qHashMulti(seed, int(s.introSkip.enabled), s.introSkip.seconds, int(s.decodeMode),
                      int(s.decodeGuideAvailable), int(s.decodeGuideDismissed));
}

size_t qHash(const VolumeSlice &s, size_t seed) { return ::qHash(s.volume, seed); }

size_t qHash(const FullscreenSlice &s, size_t seed) { return ::qHash(int(s.fullscreen), seed); }

} // namespace tavik
