/*
 * Turns the loosely typed members of the settings object into bounded values, and writes the
 * danmaku and intro-skip groups back as JSON. readPlayerSettings fetches each member through
 * settingsMember, which stands in null for a missing one, and hands it to a reader for that kind
 * of value. The numeric readers share parseFiniteDouble or the integer helpers, then clamp or snap
 * the result. A bad member costs only its own default, since no reader looks at another's outcome.
 */
#include "settings/PlayerPreferences.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tavik {

using Json = nlohmann::ordered_json;

namespace {

// The text form of a value: a text is itself, anything else its JSON text.
std::optional<QString> textForm(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // A number or boolean becomes text such as 5 or true, which then simply matches no mode name.
    return QString::fromStdString(value.dump());
}

// An integer member read without wrapping around.
std::int64_t saturatedInteger(const Json &value)
{
    // The parser stores non-negative integers as unsigned, so a value above the int64 maximum
    // would turn negative if read directly as signed. Callers check is_number_integer first,
    // because get throws on other types.
    if (value.is_number_unsigned()) {
        const auto u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::numeric_limits<std::int64_t>::max();
        return static_cast<std::int64_t>(u);
    }
    return value.get<std::int64_t>();
}

// Rounds halves away from zero, saturating at the int64 range.
std::int64_t roundedInteger(double x)
{
    const double r = std::round(x);
    // The bounds sit just inside the int64 range (about 9.22e18), because casting a double outside
    // that range is undefined. NaN passes both tests, so callers must filter it out beforehand.
    if (r >= 9.2e18)
        return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2e18)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(r);
}

// Digits of the given base, nothing else, within 64 bits.
std::optional<std::int64_t> parseDigits(QStringView digits, int base, bool negative)
{
    if (digits.isEmpty())
        return std::nullopt;
    std::uint64_t magnitude = 0;
    // The negative range reaches one further than the positive: 2^63 against 2^63 - 1.
    const std::uint64_t limit = negative ? std::uint64_t(1) << 63 : (std::uint64_t(1) << 63) - 1;
    for (QChar c : digits) {
        int d = -1;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            d = c.unicode() - '0';
        else if (base == 16 && c >= QLatin1Char('a') && c <= QLatin1Char('f'))
            d = c.unicode() - 'a' + 10;
        else if (base == 16 && c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            d = c.unicode() - 'A' + 10;
        // Tests for overflow before multiplying. With the positive decimal limit
        // 9223372036854775807 and magnitude 922337203685477580, a next digit 7 gives a quotient of
        // 922337203685477580 and passes, while 8 gives 922337203685477579 and is refused. The d <
        // 0 test must come first, as d is cast to unsigned after it.
        if (d < 0 || magnitude > (limit - std::uint64_t(d)) / std::uint64_t(base))
            return std::nullopt;
        magnitude = magnitude * std::uint64_t(base) + std::uint64_t(d);
    }
    // Negated while still unsigned, so a magnitude of 2^63 becomes the int64 minimum without
    // signed overflow.
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

// A trimmed text of an optional sign and decimal digits, or "0x" and hexadecimal digits.
std::optional<std::int64_t> parseIntegerText(const QString &raw)
{
    // Takes one sign at most and no space after it: "-0x10" gives -16, while "+", "+-5" and "- 5"
    // give nothing because parseDigits refuses empty text and stray characters.
    QStringView text = QStringView(raw).trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        return parseDigits(text.mid(2), 16, negative);
    return parseDigits(text, 10, negative);
}

// Accepts a number or a text, and leaves the range to the caller. "0xFF8800" and "16746496" give
// the same colour; "#FF8800" gives nothing. A fraction is rounded only when it is a JSON number:
// 1.5 becomes 2, but the text "1.5" is refused.
std::optional<std::int64_t> parseDanmakuColor(const Json &value)
{
    if (value.is_number_integer())
        return saturatedInteger(value);
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d))
            return std::nullopt;
        return roundedInteger(d);
    }
    if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            return parseDigits(QStringView(text).mid(2), 16, false);
        return parseIntegerText(text);
    }
    return std::nullopt;
}

// The default serves only unreadable values; a readable one outside the list goes to the nearest
// end, so 500 in the area presets becomes 100.
template <typename T, std::size_t N>
T snapToPresets(const Json &value, const std::array<T, N> &presets, T defaultValue)
{
    const auto x = parseFiniteDouble(value);
    if (!x)
        return defaultValue;
    // Integer and real lists share one search over doubles. The cast back is exact, since the
    // result is one of these small presets and never x itself.
    std::array<double, N> asReal{};
    for (std::size_t i = 0; i < N; ++i)
        asReal[i] = static_cast<double>(presets[i]);
    return static_cast<T>(nearestPresetValue(asReal.data(), N, *x));
}

// An out-of-range number takes the nearer bound, not the fallback.
double clampedReal(const Json &value, double fallback, double low, double high)
{
    const auto x = parseFiniteDouble(value);
    if (!x)
        return fallback;
    return std::clamp(*x, low, high);
}

} // namespace

// parseVideoDecodeMode matches against these names, so renaming one makes files that hold the old
// name read as Auto unless an alias is added there.
QString videoDecodeModeName(VideoDecodeMode mode)
{
    switch (mode) {
    case VideoDecodeMode::Auto: return QStringLiteral("auto");
    case VideoDecodeMode::AutoSafe: return QStringLiteral("autoSafe");
    case VideoDecodeMode::AutoCopy: return QStringLiteral("autoCopy");
    case VideoDecodeMode::Cpu: return QStringLiteral("cpu");
    case VideoDecodeMode::Gpu: return QStringLiteral("gpu");
    case VideoDecodeMode::D3d11va: return QStringLiteral("d3d11va");
    case VideoDecodeMode::Dxva2Copy: return QStringLiteral("dxva2Copy");
    case VideoDecodeMode::Dxva2: return QStringLiteral("dxva2");
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return QStringLiteral("auto");
}

QString videoDecodeModeLabel(VideoDecodeMode mode)
{
    switch (mode) {
    case VideoDecodeMode::Auto: return QStringLiteral("自动");
    case VideoDecodeMode::AutoSafe: return QStringLiteral("自动安全");
    case VideoDecodeMode::AutoCopy: return QStringLiteral("自动拷贝");
    case VideoDecodeMode::Cpu: return QStringLiteral("CPU兼容");
    case VideoDecodeMode::Gpu: return QStringLiteral("D3D11拷贝");
    case VideoDecodeMode::D3d11va: return QStringLiteral("D3D11直通");
    case VideoDecodeMode::Dxva2Copy: return QStringLiteral("DXVA2拷贝");
    case VideoDecodeMode::Dxva2: return QStringLiteral("DXVA2直通");
    }
    return QStringLiteral("自动");
}

// parseEnhanceMode compares with these names exactly, including case.
QString enhanceModeName(EnhanceMode mode)
{
    switch (mode) {
    case EnhanceMode::Off: return QStringLiteral("off");
    case EnhanceMode::Efficiency: return QStringLiteral("efficiency");
    case EnhanceMode::Quality: return QStringLiteral("quality");
    case EnhanceMode::Max: return QStringLiteral("max");
    }
    return QStringLiteral("off");
}

QString enhanceModeLabel(EnhanceMode mode)
{
    switch (mode) {
    case EnhanceMode::Off: return QStringLiteral("关闭");
    case EnhanceMode::Efficiency: return QStringLiteral("效率模式");
    case EnhanceMode::Quality: return QStringLiteral("质量模式");
    case EnhanceMode::Max: return QStringLiteral("极致模式");
    }
    return QStringLiteral("关闭");
}

QString frameInterpolationModeName(FrameInterpolationMode) { return QStringLiteral("off"); }

// Returns a reference into `object`, so the object must outlive its use and stay unmodified
// meanwhile; a temporary must not be passed if the result is kept.
const Json &settingsMember(const Json &object, const char *key)
{
    // Static because a reference to it is returned; a local null would dangle.
    static const Json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

VideoDecodeMode parseVideoDecodeMode(const Json &value)
{
    const auto text = textForm(value);
    if (!text)
        return VideoDecodeMode::Auto;
    const QString t = text->trimmed().toLower();
    for (VideoDecodeMode mode : kAllVideoDecodeModes) {
        // Both sides are lowered because the names are camel case: " AutoSafe " becomes
        // "autosafe", as does the name itself.
        if (t == videoDecodeModeName(mode).toLower())
            return mode;
    }
    // Further accepted spellings. They must be written in lower case here, since t already is.
    if (t == QLatin1String("auto-safe") || t == QLatin1String("safe"))
        return VideoDecodeMode::AutoSafe;
    if (t == QLatin1String("auto-copy") || t == QLatin1String("copy"))
        return VideoDecodeMode::AutoCopy;
    if (t == QLatin1String("software") || t == QLatin1String("compatibility") ||
        t == QLatin1String("compatible") || t == QLatin1String("no"))
        return VideoDecodeMode::Cpu;
    if (t == QLatin1String("hardware") || t == QLatin1String("d3d11va-copy"))
        return VideoDecodeMode::Gpu;
    if (t == QLatin1String("dxva2-copy"))
        return VideoDecodeMode::Dxva2Copy;
    return VideoDecodeMode::Auto;
}

// Unlike the decode mode, case counts: " quality " is read as Quality, but "Quality" falls back to
// Off.
EnhanceMode parseEnhanceMode(const Json &value)
{
    const auto text = textForm(value);
    if (!text)
        return EnhanceMode::Off;
    const QString t = text->trimmed();
    for (EnhanceMode mode : kAllEnhanceModes) {
        if (t == enhanceModeName(mode))
            return mode;
    }
    return EnhanceMode::Off;
}

FrameInterpolationMode parseFrameInterpolationMode(const Json &) { return FrameInterpolationMode::Off; }

// Any non-zero number is true, even 0.5, but of the texts only the listed words count: "2" yields
// the default, as do null, arrays and objects.
bool parseSettingsBool(const Json &value, bool defaultValue)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number_integer())
        return saturatedInteger(value) != 0;
    if (value.is_number_float())
        return value.get<double>() != 0.0;
    if (value.is_string()) {
        const QString t = QString::fromStdString(value.get<std::string>()).trimmed().toLower();
        if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("yes") ||
            t == QLatin1String("on"))
            return true;
        if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("no") ||
            t == QLatin1String("off"))
            return false;
    }
    return defaultValue;
}

std::optional<double> parseFiniteDouble(const Json &value)
{
    double x = 0.0;
    if (value.is_number()) {
        x = value.get<double>();
    } else if (value.is_string()) {
        const QString text = QString::fromStdString(value.get<std::string>()).trimmed();
        bool ok = false;
        x = text.toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(x))
        return std::nullopt;
    return x;
}

// In these three the second argument is for unreadable values only: a volume of 150 gives 100 and
// a speed of 0 gives 0.5, while a missing volume gives 75.
double readFraction(const Json &value) { return clampedReal(value, 0.0, 0.0, 1.0); }
double parseVolume(const Json &value) { return clampedReal(value, 75.0, 0.0, 100.0); }
double parsePlaybackSpeed(const Json &value) { return clampedReal(value, 1.0, 0.5, 5.0); }

std::size_t nearestPresetIndex(const double *presets, std::size_t count, double x)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < count; ++i) {
        // Strictly less, so ties stay with the earlier entry: 175 in 100, 150, 200, 300 is 25 away
        // from both 150 and 200 and yields index 1.
        if (std::abs(x - presets[i]) < std::abs(x - presets[best]))
            best = i;
    }
    return best;
}

double nearestPresetValue(const double *presets, std::size_t count, double x)
{
    // `count` must be at least 1; for an empty list the index is still 0 and the read would be out
    // of bounds.
    return presets[nearestPresetIndex(presets, count, x)];
}

// A value that is not an object needs no check of its own: each member then reads as null and
// takes its default.
DanmakuDisplaySettings parseDanmakuDisplay(const Json &value)
{
    const DanmakuDisplaySettings defaults;
    DanmakuDisplaySettings out;
    const auto color = parseDanmakuColor(settingsMember(value, "color"));
    // Clamped in 64 bits before narrowing, so a huge number becomes white and a negative one black
    // instead of wrapping.
    out.color = !color ? defaults.color
                       : static_cast<int>(std::clamp<std::int64_t>(*color, 0, kMaxDanmakuColor));
    out.areaPercent = snapToPresets(settingsMember(value, "areaPercent"), kDanmakuAreaPresets,
                                    defaults.areaPercent);
    out.fontSize = snapToPresets(settingsMember(value, "fontSize"), kDanmakuFontSizePresets,
                                 defaults.fontSize);
    out.speed = snapToPresets(settingsMember(value, "speed"), kDanmakuSpeedPresets, defaults.speed);
    out.opacityPercent = snapToPresets(settingsMember(value, "opacityPercent"),
                                       kDanmakuOpacityPresets, defaults.opacityPercent);
    out.fpsLimit = snapToPresets(settingsMember(value, "fpsLimit"), kDanmakuFpsLimitPresets,
                                 defaults.fpsLimit);
    return out;
}

// The keys must match those in parseDanmakuDisplay. The ordered object keeps insertion order, so
// the order of these lines is the order in the text.
Json danmakuDisplayToJson(const DanmakuDisplaySettings &s)
{
    Json out = Json::object();
    out["color"] = s.color;
    out["areaPercent"] = s.areaPercent;
    out["fontSize"] = s.fontSize;
    out["speed"] = s.speed;
    out["opacityPercent"] = s.opacityPercent;
    out["fpsLimit"] = s.fpsLimit;
    return out;
}

// 12.5 as a number rounds to 13, but the text "12.5" is no integer and gives 90. Negative values
// end at 0, large ones at 600.
int parseIntroSkipSeconds(const Json &value)
{
    std::int64_t seconds = 90;
    if (value.is_number_integer()) {
        seconds = saturatedInteger(value);
    } else if (value.is_number_float()) {
        const double d = value.get<double>();
        seconds = std::isfinite(d) ? roundedInteger(d) : 90;
    } else if (value.is_string()) {
        seconds = parseIntegerText(QString::fromStdString(value.get<std::string>())).value_or(90);
    }
    return static_cast<int>(std::clamp<std::int64_t>(seconds, 0, 600));
}

IntroSkipSetting parseIntroSkip(const Json &value)
{
    IntroSkipSetting out;
    if (!value.is_object())
        return out;
    const int seconds = parseIntroSkipSeconds(settingsMember(value, "seconds"));
    // Zero counts as unset, and so does a negative number, which was clamped to 0 first: -5 gives
    // 90, while 10000 gives 600.
    out.seconds = seconds == 0 ? 90 : seconds;
    const Json &enabled = settingsMember(value, "enabled");
    // Stricter than parseSettingsBool: only a JSON true enables skipping, not 1 or "true".
    out.enabled = enabled.is_boolean() && enabled.get<bool>();
    return out;
}

Json introSkipToJson(const IntroSkipSetting &setting)
{
    Json out = Json::object();
    out["enabled"] = setting.enabled;
    out["seconds"] = setting.seconds;
    return out;
}

// The defaults passed here repeat the initializers of PlayerSettings, so an empty object reads as
// equal to PlayerSettings{}. Change both together.
PlayerSettings readPlayerSettings(const SettingsObject &settings)
{
    PlayerSettings out;
    out.enhanceMode = parseEnhanceMode(settingsMember(settings, "enhanceMode"));
    out.frameInterpolationMode =
        parseFrameInterpolationMode(settingsMember(settings, "frameInterpolationMode"));
    out.videoDecodeMode = parseVideoDecodeMode(settingsMember(settings, "videoDecodeMode"));
    out.videoCompatibilityMode =
        parseSettingsBool(settingsMember(settings, "videoCompatibilityMode"), false);
    out.hardwareDecodePromptDismissed =
        parseSettingsBool(settingsMember(settings, "hardwareDecodePromptDismissed"), false);
    out.decodeGuideShownOnce =
        parseSettingsBool(settingsMember(settings, "decodeGuideShownOnce"), false);
    out.dmEnabled = parseSettingsBool(settingsMember(settings, "dmEnabled"), true);
    out.danmakuDisplay = parseDanmakuDisplay(settingsMember(settings, "danmakuDisplay"));
    out.volume = parseVolume(settingsMember(settings, "volume"));
    out.playbackSpeed = parsePlaybackSpeed(settingsMember(settings, "playbackSpeed"));
    return out;
}

} // namespace tavik
