/*
 * Holds the player's view state as a plain value, with the partial update that turns one such
 * value into the next. A holder applies a PlayerUiChange to its state, gets a new PlayerUiState
 * back and can tell by == whether anything differs. Views read the value through gadget
 * properties, which turn enums into names, the option list into a QVariantList and the optional
 * error into a flag and a text.
 */
#pragma once

#include "playback/source/QualityOption.h"
#include "settings/PlayerPreferences.h"
#include "playback/ui/ErrorChange.h"

#include <QMetaType>
#include <QString>
#include <QVariantList>
#include <optional>

namespace tavik {

// Everything the player's views show besides position, flags and toast.
// Compared field by field: reals numerically, the option list by identity
// (a newly built list always counts as a change, so comparing stays cheap).
struct PlayerUiState {
    // A gadget has no signals, so none of these properties has a NOTIFY; whoever owns the state
    // has to announce a new value as a whole.
    Q_GADGET
    Q_PROPERTY(double volume MEMBER volume FINAL)
    Q_PROPERTY(double playbackSpeed MEMBER playbackSpeed FINAL)
    Q_PROPERTY(QString qualityLabel MEMBER qualityLabel FINAL)
    Q_PROPERTY(QVariantList qualityOptions READ qualityOptionList FINAL)
    Q_PROPERTY(QString videoTrackInfo MEMBER videoTrackInfo FINAL)
    Q_PROPERTY(bool danmakuEnabled MEMBER danmakuEnabled FINAL)
    Q_PROPERTY(int danmakuColor MEMBER danmakuColor FINAL)
    Q_PROPERTY(int danmakuAreaPercent MEMBER danmakuAreaPercent FINAL)
    Q_PROPERTY(double danmakuFontSize MEMBER danmakuFontSize FINAL)
    Q_PROPERTY(int danmakuSpeed MEMBER danmakuSpeed FINAL)
    Q_PROPERTY(int danmakuOpacityPercent MEMBER danmakuOpacityPercent FINAL)
    Q_PROPERTY(int danmakuFpsLimit MEMBER danmakuFpsLimit FINAL)
    Q_PROPERTY(bool externalDanmakuEnabled MEMBER externalDanmakuEnabled FINAL)
    Q_PROPERTY(bool externalDanmakuBusy MEMBER externalDanmakuBusy FINAL)
    Q_PROPERTY(QString externalDanmakuLabel MEMBER externalDanmakuLabel FINAL)
    Q_PROPERTY(QString externalDanmakuDetail MEMBER externalDanmakuDetail FINAL)
    Q_PROPERTY(tavik::IntroSkipSetting introSkip MEMBER introSkip FINAL)
    Q_PROPERTY(QString decodeMode READ decodeModeName FINAL)
    Q_PROPERTY(bool decodeGuideAvailable MEMBER decodeGuideAvailable FINAL)
    Q_PROPERTY(bool decodeGuideVisible MEMBER decodeGuideVisible FINAL)
    Q_PROPERTY(bool decodeGuideDismissed MEMBER decodeGuideDismissed FINAL)
    Q_PROPERTY(QString enhanceMode READ enhanceModeName FINAL)
    Q_PROPERTY(QString frameInterpolationMode READ frameInterpolationModeName FINAL)
    Q_PROPERTY(bool fullscreen MEMBER fullscreen FINAL)
    Q_PROPERTY(bool hasPlaybackError READ hasPlaybackError FINAL)
    Q_PROPERTY(QString playbackError READ playbackErrorText FINAL)
public:
    double volume = 75.0;
    double playbackSpeed = 1.0;
    QString qualityLabel = QStringLiteral("HLS HEVC");
    QualityOptionList qualityOptions = noQualityOptions();
    QString videoTrackInfo = QStringLiteral("等待视频轨道");
    bool danmakuEnabled = true;
    int danmakuColor = 0xFFFFFF;
    int danmakuAreaPercent = 100;
    double danmakuFontSize = 21.0;
    int danmakuSpeed = 200;
    int danmakuOpacityPercent = 100;
    int danmakuFpsLimit = 0;
    bool externalDanmakuEnabled = true;
    bool externalDanmakuBusy = false;
    QString externalDanmakuLabel = QStringLiteral("未接入");
    QString externalDanmakuDetail = QStringLiteral("正在等待播放信息");
    IntroSkipSetting introSkip;
    VideoDecodeMode decodeMode = VideoDecodeMode::Auto;
    bool decodeGuideAvailable = false;
    bool decodeGuideVisible = false;
    bool decodeGuideDismissed = false;
    EnhanceMode enhanceMode = EnhanceMode::Off;
    FrameInterpolationMode frameInterpolationMode = FrameInterpolationMode::Off;
    bool fullscreen = false;
    // Absent means no error. An empty string still counts as one, which hasPlaybackError shows and
    // playbackErrorText, empty in both cases, cannot.
    std::optional<QString> playbackError;

    QVariantList qualityOptionList() const;
    QString decodeModeName() const { return videoDecodeModeName(decodeMode); }
    // The tavik:: is needed here and in the next method: the member of the same name would hide
    // the free function.
    QString enhanceModeName() const { return tavik::enhanceModeName(enhanceMode); }
    QString frameInterpolationModeName() const
    {
        return tavik::frameInterpolationModeName(frameInterpolationMode);
    }
    bool hasPlaybackError() const { return playbackError.has_value(); }
    QString playbackErrorText() const { return playbackError.value_or(QString()); }

    // Covers a new field by itself, but qHash and applyChange list the fields by hand: one left
    // out of applyChange would be ignored without a sign, one left out of qHash would only cause
    // more collisions.
    bool operator==(const PlayerUiState &) const = default;
};

// Equal states hash equal. Declared in tavik so that QHash and QSet find it through the argument's
// namespace.
size_t qHash(const PlayerUiState &state, size_t seed = 0);

// Any subset of the 25 fields; an absent one keeps its value. A real that is
// not finite counts as absent, so a NaN never reaches the state (it would make
// every later comparison a change).
struct PlayerUiChange {
    std::optional<double> volume;
    std::optional<double> playbackSpeed;
    std::optional<QString> qualityLabel;
    // Three cases: absent keeps the current list, a given null one turns into noQualityOptions(),
    // and another replaces it.
    std::optional<QualityOptionList> qualityOptions;
    std::optional<QString> videoTrackInfo;
    std::optional<bool> danmakuEnabled;
    std::optional<int> danmakuColor;
    std::optional<int> danmakuAreaPercent;
    std::optional<double> danmakuFontSize;
    std::optional<int> danmakuSpeed;
    std::optional<int> danmakuOpacityPercent;
    std::optional<int> danmakuFpsLimit;
    std::optional<bool> externalDanmakuEnabled;
    std::optional<bool> externalDanmakuBusy;
    std::optional<QString> externalDanmakuLabel;
    std::optional<QString> externalDanmakuDetail;
    // Replaced as a whole: to change the seconds alone, give the current enabled along with them.
    std::optional<IntroSkipSetting> introSkip;
    std::optional<VideoDecodeMode> decodeMode;
    std::optional<bool> decodeGuideAvailable;
    std::optional<bool> decodeGuideVisible;
    // No field pulls another along: giving true here leaves decodeGuideVisible as it was unless
    // that is given too.
    std::optional<bool> decodeGuideDismissed;
    std::optional<EnhanceMode> enhanceMode;
    std::optional<FrameInterpolationMode> frameInterpolationMode;
    std::optional<bool> fullscreen;
    // Absent keeps the error, an ErrorChange without a value clears it, and one with a value sets
    // it.
    std::optional<ErrorChange> playbackError;

    // The finite playback speed given, if any.
    std::optional<double> givenSpeed() const;
};

// A copy of `state` with the change applied.
PlayerUiState applyChange(const PlayerUiState &state, const PlayerUiChange &change);

} // namespace tavik

// Stands outside the namespace, as the macro specializes a global Qt template, and so needs the
// full name.
Q_DECLARE_METATYPE(tavik::PlayerUiState)
