/*
 * Registers types declared in other headers with QML, so that the registration macros stay out of
 * those headers. Each struct is an empty carrier: QML_FOREIGN names the real type, and the macro
 * after it gives the name that QML code uses. PlayerUiNotifiers becomes an object type, while the
 * others become value types, which QML handles by copy.
 */
#pragma once

#include "models/CatalogModels.h"
#include "playback/ui/PlayerUiNotifiers.h"
#include "playback/ui/PlayerUiSlices.h"

#include <QtQml/qqml.h>

namespace tavik {

// The player's records and the title's data as the watch page's views read them.

struct PlayerUiNotifiersForeign {
    // moc gathers the registration macros from a class with a meta-object, hence Q_GADGET in a
    // struct without properties.
    Q_GADGET
    QML_FOREIGN(tavik::PlayerUiNotifiers)
    QML_NAMED_ELEMENT(PlayerUiNotifiers)
    QML_UNCREATABLE("Made by the player's session.")
};

// QML wants value type names to begin with a lower-case letter; capitals mark object types.
struct PlaybackPositionForeign {
    Q_GADGET
    QML_FOREIGN(tavik::PlaybackPosition)
    QML_VALUE_TYPE(playbackPosition)
};

struct PlaybackFlagsForeign {
    Q_GADGET
    QML_FOREIGN(tavik::PlaybackFlags)
    QML_VALUE_TYPE(playbackFlags)
};

struct PlayerUiStateForeign {
    Q_GADGET
    QML_FOREIGN(tavik::PlayerUiState)
    QML_VALUE_TYPE(playerUiState)
};

struct ToastStateForeign {
    Q_GADGET
    QML_FOREIGN(tavik::ToastState)
    QML_VALUE_TYPE(toastState)
};

// This type travels both ways: SettingsPanelRules returns it to QML, and
// PlayerSession::changeIntroSkip takes it back.
struct IntroSkipSettingForeign {
    Q_GADGET
    QML_FOREIGN(tavik::IntroSkipSetting)
    QML_VALUE_TYPE(introSkipSetting)
};

struct DanmakuLayerSliceForeign {
    Q_GADGET
    QML_FOREIGN(tavik::DanmakuLayerSlice)
    QML_VALUE_TYPE(danmakuLayerSlice)
};

struct DecodeGuideSliceForeign {
    Q_GADGET
    QML_FOREIGN(tavik::DecodeGuideSlice)
    QML_VALUE_TYPE(decodeGuideSlice)
};

struct DanmakuBarSliceForeign {
    Q_GADGET
    QML_FOREIGN(tavik::DanmakuBarSlice)
    QML_VALUE_TYPE(danmakuBarSlice)
};

struct QualityMenuSliceForeign {
    Q_GADGET
    QML_FOREIGN(tavik::QualityMenuSlice)
    QML_VALUE_TYPE(qualityMenuSlice)
};

struct SpeedMenuSliceForeign {
    Q_GADGET
    QML_FOREIGN(tavik::SpeedMenuSlice)
    QML_VALUE_TYPE(speedMenuSlice)
};

struct EnhanceMenuSliceForeign {
    Q_GADGET
    QML_FOREIGN(tavik::EnhanceMenuSlice)
    QML_VALUE_TYPE(enhanceMenuSlice)
};

struct SettingsMenuSliceForeign {
    Q_GADGET
    QML_FOREIGN(tavik::SettingsMenuSlice)
    QML_VALUE_TYPE(settingsMenuSlice)
};

struct VolumeSliceForeign {
    Q_GADGET
    QML_FOREIGN(tavik::VolumeSlice)
    QML_VALUE_TYPE(volumeSlice)
};

struct FullscreenSliceForeign {
    Q_GADGET
    QML_FOREIGN(tavik::FullscreenSlice)
    QML_VALUE_TYPE(fullscreenSlice)
};

struct VideoInfoForeign {
    Q_GADGET
    QML_FOREIGN(tavik::VideoInfo)
    QML_VALUE_TYPE(videoInfo)
};

struct WatchPointForeign {
    Q_GADGET
    QML_FOREIGN(tavik::WatchPoint)
    QML_VALUE_TYPE(watchPoint)
};

// SidePanelViews::lines wraps these in QVariants for the views.
struct PlayLineForeign {
    Q_GADGET
    QML_FOREIGN(tavik::PlayLine)
    QML_VALUE_TYPE(playLine)
};

} // namespace tavik
