#pragma once

#include "playback/ui/PlayerUiSlices.h"

#include <QString>
#include <optional>

namespace tavik {

// What the renderer draws with. Immutable; the player rebuilds it from the
// viewer's danmaku look whenever one of its inputs changes.
struct DanmakuRenderOptions {
    double fontSize = 16.0;
    // Index into the weights 100, 200, ..., 900.
    int fontWeightIndex = 4;
    // None: the platform's default family.
    std::optional<QString> fontFamily;
    // Share of the view height given to lanes (0.1..1.0).
    double area = 1.0;
    double scrollSeconds = 10.0;
    double opacity = 1.0;
    // Motion reads this one; always scrollSeconds × 1000.
    double scrollMillis = 10000.0;
    double staticSeconds = 5.0;
    // Expiry reads this one; always staticSeconds × 1000.
    double staticMillis = 5000.0;
    // Switches carried for the look's sake; nothing here reads them.
    bool hideTop = false;
    bool hideBottom = false;
    bool hideScroll = false;
    bool massiveMode = false;
    // Width of the text outline and of the frame round the viewer's own comments.
    double strokeWidth = 1.5;
    bool hideSpecial = false;
    bool safeArea = true;
    // Line height as a multiple of the font size; sets the lane pitch.
    double lineHeight = 1.6;
    // Highest repaint rate of the scroll layer; 0 or less means no cap.
    int fpsCap = 60;

    // Milliseconds fields and the switches take no part.
    bool operator==(const DanmakuRenderOptions &other) const;
};

// The inputs the player derives the options from: the published look and
// speed, the performance guard's override and the layer's font scale.
struct DanmakuLookInputs {
    DanmakuLayerSlice look;
    // None until the guard sets one.
    std::optional<int> fpsOverride;
    double fontScale = 1.0;
};

// The options for the player's look; `rate` replaces the playback speed.
DanmakuRenderOptions buildDanmakuRenderOptions(const DanmakuLookInputs &look,
                                               std::optional<double> rate = std::nullopt);

// The font scale for a layer `height` logical pixels high (1.0 up to 720,
// 2.0 from 2160, in tenths).
double danmakuFontScale(double height);

// The scroll layer's repaint interval in ms for a cap (0: every tick).
int danmakuRepaintInterval(int fpsCap);
// Whether a tick this long after the last scroll repaint repaints: no earlier
// than the cap's interval less half a display frame, so that frames that come
// a little early or late still give one even step per interval (30 on a 60 Hz
// display: every second frame).
bool danmakuRepaintDue(qint64 sinceLastMs, int fpsCap, double displayFrameMs);

} // namespace tavik
