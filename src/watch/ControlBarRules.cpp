/*
 * Computes what the control bar's views show: which controls fit a width, the seek bar's
 * fractions, the time text and the font. Each function works from its arguments alone.
 */
#include "ControlBarRules.h"

#include "playback/ui/PlaybackTimeText.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace tavik {

ControlBarLayout ControlBarLayout::forWidth(double width)
{
    // NaN would fail each comparison below and hide everything. At a width of 500 the time, volume
    // and quality show, while the danmaku input, needing 520, does not.
    const double w = std::isfinite(width) ? width : kUnboundedWidth;
    ControlBarLayout layout;
    layout.showTime = w >= kTimeWidth;
    layout.showVolume = w >= kVolumeWidth;
    layout.showQuality = w >= kQualityWidth;
    layout.showDanmakuInput = w >= kDanmakuInputWidth;
    layout.showSpeed = w >= kSpeedWidth;
    layout.showEnhance = w >= kEnhanceWidth;
    return layout;
}

SeekBarInputs SeekBarInputs::of(const PlaybackPosition &position)
{
    using std::chrono::duration_cast;
    using std::chrono::milliseconds;
    // Position and buffer are clamped to this before dividing: 30 s of 120 s gives 0.25, and a
    // position past the end gives 1.
    const double duration = std::max<double>(1, double(duration_cast<milliseconds>(position.duration).count()));
    const auto fraction = [duration](std::chrono::microseconds value) {
        const double ms = std::clamp(double(duration_cast<milliseconds>(value).count()), 0.0, duration);
        return std::clamp(ms / duration, 0.0, 1.0);
    };
    return SeekBarInputs{duration, fraction(position.position), fraction(position.buffered)};
}

QString ControlBarRules::formatControlBarTime(double seconds)
{
    // Fractions of a second are dropped, so 59.9 counts as 59; NaN and infinity have no integer
    // value and become 0.
    return formatPlaybackTime(std::isfinite(seconds) ? qint64(seconds) : 0);
}

QFont ControlBarRules::barFont(int pixelSize)
{
    QFont font;
    // Noto Sans CJK SC last: the Linux stand-in for the Windows faces.
    font.setFamilies({QStringLiteral("HarmonyOS Sans SC"), QStringLiteral("Microsoft YaHei"), QStringLiteral("SimHei"),
                      QStringLiteral("Arial"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace tavik
