#pragma once

#include <QMetaType>
#include <QString>
#include <array>
#include <nlohmann/json.hpp>
#include <optional>

namespace tavik {

// The settings file's object. A reader gets a member's raw value; a missing
// member is passed as null, which every reader treats the same way.
using SettingsObject = nlohmann::ordered_json;

// Decoding choice; stored in the settings file by value name.
enum class VideoDecodeMode { Auto, AutoSafe, AutoCopy, Cpu, Gpu, D3d11va, Dxva2Copy, Dxva2 };
inline constexpr std::array kAllVideoDecodeModes{
    VideoDecodeMode::Auto,      VideoDecodeMode::AutoSafe, VideoDecodeMode::AutoCopy,
    VideoDecodeMode::Cpu,       VideoDecodeMode::Gpu,      VideoDecodeMode::D3d11va,
    VideoDecodeMode::Dxva2Copy, VideoDecodeMode::Dxva2};

// Picture enhancement choice; stored by value name.
enum class EnhanceMode { Off, Efficiency, Quality, Max };
inline constexpr std::array kAllEnhanceModes{EnhanceMode::Off, EnhanceMode::Efficiency,
                                             EnhanceMode::Quality, EnhanceMode::Max};

// Frame interpolation has a single choice; it is read but never written.
enum class FrameInterpolationMode { Off };

// Value names as stored ("auto", "autoSafe", ..., "dxva2") and menu labels.
QString videoDecodeModeName(VideoDecodeMode mode);
QString videoDecodeModeLabel(VideoDecodeMode mode);
QString enhanceModeName(EnhanceMode mode);
QString enhanceModeLabel(EnhanceMode mode);
QString frameInterpolationModeName(FrameInterpolationMode mode);

// Preset values of the danmaku look, in list order.
inline constexpr std::array kDanmakuAreaPresets{25, 50, 75, 100};
inline constexpr std::array kDanmakuFontSizePresets{15.0, 21.0, 28.0, 35.0};
inline constexpr std::array kDanmakuSpeedPresets{100, 150, 200, 300};
inline constexpr std::array kDanmakuOpacityPresets{25, 50, 75, 100};
inline constexpr std::array kDanmakuFpsLimitPresets{0, 30, 60};
inline constexpr int kMaxDanmakuColor = 0xFFFFFF;

// The danmaku look; every field snapped to its presets when read.
struct DanmakuDisplaySettings {
    Q_GADGET
    Q_PROPERTY(int color MEMBER color)
    Q_PROPERTY(int areaPercent MEMBER areaPercent)
    Q_PROPERTY(double fontSize MEMBER fontSize)
    Q_PROPERTY(int speed MEMBER speed)
    Q_PROPERTY(int opacityPercent MEMBER opacityPercent)
    Q_PROPERTY(int fpsLimit MEMBER fpsLimit)
public:
    int color = kMaxDanmakuColor;
    int areaPercent = 100;
    double fontSize = 21.0;
    int speed = 200;
    int opacityPercent = 100;
    int fpsLimit = 0;

    bool operator==(const DanmakuDisplaySettings &) const = default;
};

// Intro skipping of one series.
struct IntroSkipSetting {
    Q_GADGET
    Q_PROPERTY(bool enabled MEMBER enabled)
    Q_PROPERTY(int seconds MEMBER seconds)
public:
    bool enabled = false;
    int seconds = 90;

    bool operator==(const IntroSkipSetting &) const = default;
};

// The playback preferences, read in one go.
struct PlayerSettings {
    EnhanceMode enhanceMode = EnhanceMode::Off;
    FrameInterpolationMode frameInterpolationMode = FrameInterpolationMode::Off;
    VideoDecodeMode videoDecodeMode = VideoDecodeMode::Auto;
    bool videoCompatibilityMode = false;
    bool hardwareDecodePromptDismissed = false;
    bool decodeGuideShownOnce = false;
    bool dmEnabled = true;
    DanmakuDisplaySettings danmakuDisplay;
    double volume = 75.0;
    double playbackSpeed = 1.0;

    bool operator==(const PlayerSettings &) const = default;
};

// A member's raw value; null when it is missing or `object` is not an object.
const nlohmann::ordered_json &settingsMember(const nlohmann::ordered_json &object, const char *key);

// Tolerant readers: none fails; unreadable values take their defaults.
PlayerSettings readPlayerSettings(const SettingsObject &settings);
VideoDecodeMode parseVideoDecodeMode(const nlohmann::ordered_json &value);
EnhanceMode parseEnhanceMode(const nlohmann::ordered_json &value);
FrameInterpolationMode parseFrameInterpolationMode(const nlohmann::ordered_json &value);
bool parseSettingsBool(const nlohmann::ordered_json &value, bool defaultValue);
std::optional<double> parseFiniteDouble(const nlohmann::ordered_json &value);
double readFraction(const nlohmann::ordered_json &value);
double parseVolume(const nlohmann::ordered_json &value);
double parsePlaybackSpeed(const nlohmann::ordered_json &value);
DanmakuDisplaySettings parseDanmakuDisplay(const nlohmann::ordered_json &value);
nlohmann::ordered_json danmakuDisplayToJson(const DanmakuDisplaySettings &settings);
IntroSkipSetting parseIntroSkip(const nlohmann::ordered_json &value);
nlohmann::ordered_json introSkipToJson(const IntroSkipSetting &setting);
int parseIntroSkipSeconds(const nlohmann::ordered_json &value);

// The nearest preset to a finite x; a tie keeps the earlier preset.
double nearestPresetValue(const double *presets, std::size_t count, double x);
// Its index in the list.
std::size_t nearestPresetIndex(const double *presets, std::size_t count, double x);

} // namespace tavik

Q_DECLARE_METATYPE(tavik::DanmakuDisplaySettings)
Q_DECLARE_METATYPE(tavik::IntroSkipSetting)
