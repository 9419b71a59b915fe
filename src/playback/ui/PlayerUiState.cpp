/*
 * Builds the next PlayerUiState out of a current one and a PlayerUiChange, and hashes states.
 * applyChange copies the state and overwrites just what the change gives, so the caller's state
 * stays untouched and the two can be compared. Plain fields go through take and reals through
 * takeFinite, while the option list and the error have their own handling of a given but empty
 * value.
 */
#include "playback/ui/PlayerUiState.h"

#include <QHashFunctions>
#include <cmath>

namespace tavik {

namespace {

template <typename T>
void take(T &field, const std::optional<T> &given)
{
    if (given)
        field = *given;
}

void takeFinite(double &field, const std::optional<double> &given)
{
    if (given && std::isfinite(*given))
        field = *given;
}

size_t hashError(const std::optional<QString> &error, size_t seed)
{
    // An absent error feeds -1 into the hash, so it is not treated as an empty message. The :: is
    // needed: inside tavik the PlayerUiState overload hides the global qHash, and an int brings no
    // argument-dependent lookup to find it.
    return error ? qHash(*error, seed) : ::qHash(-1, seed);
}

} // namespace

QVariantList PlayerUiState::qualityOptionList() const { return toVariantList(qualityOptions); }

size_t qHash(const PlayerUiState &s, size_t seed)
{
    // The list's address goes in, not its contents, to agree with equality by identity.
    seed = qHashMulti(seed, s.volume, s.playbackSpeed, s.qualityLabel,
                      static_cast<const void *>(s.qualityOptions.get()), s.videoTrackInfo,
                      int(s.danmakuEnabled), s.danmakuColor, s.danmakuAreaPercent,
                      s.danmakuFontSize, s.danmakuSpeed, s.danmakuOpacityPercent,
                      s.danmakuFpsLimit, int(s.externalDanmakuEnabled),
                      int(s.externalDanmakuBusy), s.externalDanmakuLabel, s.externalDanmakuDetail);
    seed = qHashMulti(seed, int(s.introSkip.enabled), s.introSkip.seconds, int(s.decodeMode),
                      int(s.decodeGuideAvailable), int(s.decodeGuideVisible),
                      int(s.decodeGuideDismissed), int(s.enhanceMode),
                      int(s.frameInterpolationMode), int(s.fullscreen));
    return hashError(s.playbackError, seed);
}

std::optional<double> PlayerUiChange::givenSpeed() const
{
    // Same test as takeFinite, so a speed comes back exactly when applyChange would store it;
    // infinity gives nullopt.
    if (playbackSpeed && std::isfinite(*playbackSpeed))
        return playbackSpeed;
    return std::nullopt;
}

PlayerUiState applyChange(const PlayerUiState &state, const PlayerUiChange &c)
{
    PlayerUiState next = state;
    takeFinite(next.volume, c.volume);
    takeFinite(next.playbackSpeed, c.playbackSpeed);
    take(next.qualityLabel, c.qualityLabel);
    // A given null list becomes noQualityOptions(), the field's starting value.
    if (c.qualityOptions)
        next.qualityOptions = *c.qualityOptions ? *c.qualityOptions : noQualityOptions();
    take(next.videoTrackInfo, c.videoTrackInfo);
    take(next.danmakuEnabled, c.danmakuEnabled);
    take(next.danmakuColor, c.danmakuColor);
    take(next.danmakuAreaPercent, c.danmakuAreaPercent);
    takeFinite(next.danmakuFontSize, c.danmakuFontSize);
    take(next.danmakuSpeed, c.danmakuSpeed);
    take(next.danmakuOpacityPercent, c.danmakuOpacityPercent);
    take(next.danmakuFpsLimit, c.danmakuFpsLimit);
    take(next.externalDanmakuEnabled, c.externalDanmakuEnabled);
    take(next.externalDanmakuBusy, c.externalDanmakuBusy);
    take(next.externalDanmakuLabel, c.externalDanmakuLabel);
    take(next.externalDanmakuDetail, c.externalDanmakuDetail);
    take(next.introSkip, c.introSkip);
    take(next.decodeMode, c.decodeMode);
    take(next.decodeGuideAvailable, c.decodeGuideAvailable);
    take(next.decodeGuideVisible, c.decodeGuideVisible);
    take(next.decodeGuideDismissed, c.decodeGuideDismissed);
    take(next.enhanceMode, c.enhanceMode);
    take(next.frameInterpolationMode, c.frameInterpolationMode);
    take(next.fullscreen, c.fullscreen);
    // Given with an empty value clears the error; not given keeps it.
    if (c.playbackError)
        next.playbackError = c.playbackError->value;
    return next;
}

} // namespace tavik
