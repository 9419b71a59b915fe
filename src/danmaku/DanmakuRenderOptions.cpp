/*
 * Turns the viewer's danmaku settings into the numbers the renderer draws with, and paces its
 * repaints. Sizes, percentages and speeds are clamped, the scroll time follows the playback rate,
 * and the frame cap joins the viewer's limit with an override. The remaining functions derive a
 * font scale from the layer's height and decide whether a tick repaints.
 */
#include "danmaku/DanmakuRenderOptions.h"

#include <algorithm>
#include <cmath>

namespace tavik {

bool DanmakuRenderOptions::operator==(const DanmakuRenderOptions &o) const
{
    // Reals compare exactly, so a NaN equals nothing.
    return fontSize == o.fontSize && fontWeightIndex == o.fontWeightIndex && fontFamily == o.fontFamily
        && area == o.area && scrollSeconds == o.scrollSeconds && staticSeconds == o.staticSeconds
        && opacity == o.opacity && strokeWidth == o.strokeWidth && lineHeight == o.lineHeight
        && fpsCap == o.fpsCap;
}

DanmakuRenderOptions buildDanmakuRenderOptions(const DanmakuLookInputs &inputs, std::optional<double> rate)
{
    const DanmakuLayerSlice &look = inputs.look;
    const double r = std::clamp(rate.value_or(look.playbackSpeed), 0.1, 8.0);
    const int speed = std::clamp(look.danmakuSpeed, 80, 300);
    DanmakuRenderOptions o;
    // Speed 200 gives 10 s at rate 1 and 5 s at rate 2; speed 80 at rate 1 would give 25 s and is
    // held at 14.
    o.scrollSeconds = std::clamp(2000.0 / speed / r, 5.0, 14.0);
    o.scrollMillis = o.scrollSeconds * 1000.0;
    o.fontSize = std::clamp(look.fontSize, 15.0, 35.0) * inputs.fontScale;
    o.area = std::clamp(look.areaPercent, 10, 100) / 100.0;
    o.opacity = std::clamp(look.opacityPercent, 20, 100) / 100.0;
    o.fontWeightIndex = 3;
    o.fontFamily = QStringLiteral("HarmonyOS Sans SC");
    o.staticSeconds = 4.5;
    o.staticMillis = 4500.0;
    o.strokeWidth = inputs.fontScale * 2;
    o.lineHeight = 1.45;
    o.hideTop = o.hideBottom = o.hideScroll = o.massiveMode = false;
    o.hideSpecial = false;
    o.safeArea = true;
    const int limit = look.fpsLimit;
    const std::optional<int> over = inputs.fpsOverride;
    // An override of zero or less counts as none and such a limit as no cap, so the smaller one
    // wins only when both are positive.
    if (!over || *over <= 0)
        o.fpsCap = limit;
    else if (limit <= 0)
        o.fpsCap = *over;
    else
        o.fpsCap = std::min(limit, *over);
    return o;
}

double danmakuFontScale(double height)
{
    if (!std::isfinite(height) || height <= 0)
        return 1.0;
    // A height of 1080 gives 1.25, which rounds to 1.3.
    const double s = std::clamp((height / 720.0 - 1.0) * 0.5 + 1.0, 1.0, 2.0);
    // std::round takes halves away from zero.
    return std::round(s * 10.0) / 10.0;
}

int danmakuRepaintInterval(int fpsCap)
{
    return fpsCap >= 1 ? 1000 / fpsCap : 0;
}

bool danmakuRepaintDue(qint64 sinceLastMs, int fpsCap, double displayFrameMs)
{
    const int interval = danmakuRepaintInterval(fpsCap);
    if (interval <= 0)
        return true;
    // Cap 30 on a 60 Hz display: 33 - 8.33 = 24.67 ms, so a tick after 16.7 ms waits and one after
    // 33.3 ms repaints.
    return double(sinceLastMs) >= interval - std::max(0.0, displayFrameMs) / 2;
}

} // namespace tavik
