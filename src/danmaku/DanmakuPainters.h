#pragma once

#include "danmaku/DanmakuItem.h"
#include "danmaku/DanmakuPicture.h"

#include <QSizeF>
#include <vector>

namespace tavik {

// What both layers are drawn with: a layer whose painter differs from the
// last one in any of these is drawn again.
struct DanmakuLayerLook {
    size_t count = 0;
    DanmakuFontSpec font;
    double strokeWidth = 0;
    double pixelRatio = 1;
    double opacity = 1;
    int pictureGeneration = 0;
    QSizeF size;

    bool differsFrom(const DanmakuLayerLook &other) const;
};

// What the scroll layer is drawn from at one build: made at each scroll
// repaint and at each notification of the layer. Drawing applies the motion
// rule to every live item at `now` (the repaint value); the view then puts
// each item's picture, or its text, where the motion left it.
struct ScrollDanmakuPainter {
    DanmakuLayerLook look;
    bool running = true;
    qint64 now = 0;
    double scrollMillis = 10000;

    // A running layer with items repaints at every build; otherwise only
    // when what it draws with changed (now and the duration alone do not).
    bool shouldRepaint(const ScrollDanmakuPainter &previous) const;
    void paintScrollLayer(std::vector<DanmakuItem> &items, DanmakuTextMeasurer &measurer) const;
    // Texts laid out when the item has no picture; the motion; the drawing
    // time. False when the item has left the view (marked expired).
    bool paintScrollItem(DanmakuItem &item, DanmakuTextMeasurer &measurer) const;
};

// What the fixed layer is drawn from at one build: made whenever the static
// list notifies. Drawing centres each item on the width and starts its
// lifetime at its first drawing.
struct StaticDanmakuPainter {
    DanmakuLayerLook look;
    qint64 now = 0;

    bool shouldRepaint(const StaticDanmakuPainter &previous) const;
    void paintStaticLayer(std::vector<DanmakuItem> &items, DanmakuTextMeasurer &measurer) const;
};

} // namespace tavik
