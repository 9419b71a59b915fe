/*
 * Decides which parts of the danmaku bar fit a width and which preset a pointer position or value
 * selects, and hands the preset tables to QML as variant lists. The calculations keep no state, so
 * the views may call them at any time.
 */
#include "danmaku/DanmakuBarRules.h"

#include "settings/PlayerPreferences.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tavik {

namespace {

template <typename List>
QVariantList asVariants(const List &values)
{
    QVariantList out;
    for (const auto value : values)
        out.append(double(value));
    return out;
}

} // namespace

DanmakuBarLayout DanmakuBarLayout::forWidth(double width)
{
    // Infinity and NaN become 460, which passes every threshold. At 242 the bar is not compact and
    // has the switch, but no settings anchor.
    const double w = std::isfinite(width) ? width : kUnboundedWidth;
    DanmakuBarLayout layout;
    layout.compact = w < kCompactBelow;
    layout.showSwitch = w >= kSwitchWidth;
    layout.showSettings = w >= kSettingsWidth;
    return layout;
}

int presetTrackIndexAt(double x, double width, int count)
{
    // Leaving early for a count of 0 also keeps the upper bound of the last clamp from dropping to
    // -1, below its lower one.
    if (count <= 1 || !std::isfinite(x))
        return 0;
    const double span = width > 0 ? width : 1.0;
    const double fraction = std::clamp(x / span, 0.0, 1.0);
    // With 5 dots on a 200 wide track, x = 50 gives 0.25 * 4 + 0.5 = 1.5, so dot 1; x = 75 gives
    // exactly 2.0, so dot 2.
    return std::clamp(int(std::floor(fraction * (count - 1) + 0.5)), 0, count - 1);
}

int nearestPresetIndexOf(double value, std::span<const double> presets)
{
    if (presets.empty())
        return -1;
    return int(nearestPresetIndex(presets.data(), presets.size(), value));
}

QVariantList DanmakuBarRules::areaPresets() const { return asVariants(kDanmakuAreaPresets); }
QVariantList DanmakuBarRules::opacityPresets() const { return asVariants(kDanmakuOpacityPresets); }
QVariantList DanmakuBarRules::fontSizePresets() const { return asVariants(kDanmakuFontSizePresets); }
QVariantList DanmakuBarRules::speedPresets() const { return asVariants(kDanmakuSpeedPresets); }

QVariantList DanmakuBarRules::swatchColors() const
{
    QVariantList out;
    for (const int color : kDanmakuSwatchColors)
        out.append(color);
    return out;
}

int DanmakuBarRules::nearestPresetIndex(double value, const QVariantList &presets)
{
    std::vector<double> real;
    real.reserve(presets.size());
    for (const QVariant &preset : presets)
        real.push_back(preset.toDouble());
    return nearestPresetIndexOf(value, real);
}

QVariantList DanmakuBarRules::fpsChips(int limit)
{
    QVariantList chips;
    // The value 0 stands for no limit. A limit outside these three, such as 45, leaves every chip
    // unselected.
    for (const int fps : {30, 60, 0}) {
        chips.append(QVariantMap{{QStringLiteral("label"), fps == 0 ? QStringLiteral(u"不限") : QString::number(fps)},
                                 {QStringLiteral("value"), fps},
                                 {QStringLiteral("selected"), fps == limit}});
    }
    return chips;
}

} // namespace tavik
