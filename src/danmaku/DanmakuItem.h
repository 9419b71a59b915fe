#pragma once

#include "danmaku/DanmakuContentItem.h"

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <memory>
#include <optional>

namespace tavik {

// One line of comment text laid out in a font: its glyph outlines (at the
// layout's own size) and its size in logical pixels.
struct DanmakuTextLayout {
    QSizeF size;
    QPainterPath glyphs;
    // Logical pixels per unit of `glyphs`.
    double glyphScale = 1.0;
    // The baseline's distance below the top, in logical pixels.
    double ascent = 0;
};

// A placed comment, owned by the renderer's scroll items or static list.
struct DanmakuItem {
    // Unique within its renderer.
    quint64 id = 0;
    DanmakuContentItem content;
    // Text width (+ 4 for the viewer's own) + stroke width; measured again
    // when the text is laid out again.
    double width = 0;
    // Text height + stroke width.
    double height = 0;
    // Left edge. Scroll items move it; fixed ones get the centred place at each drawing.
    double xPos = 0;
    // Top of its lane; for a bottom item the distance up from the view's bottom.
    double yPos = 0;
    // Renderer time (ms) of the last drawing (scroll) or the first one (fixed).
    std::optional<qint64> drawTick;
    // The cached picture; null when none.
    QImage picture;
    // The part of the picture to draw; its whole size, taken on first use.
    std::optional<QRectF> pictureSource;
    // Present until the picture is made.
    std::shared_ptr<const DanmakuTextLayout> fillText;
    bool outlineText = false;
    // A scroll item that has left the view; the next purge removes it.
    bool expired = false;

    // The view's scene-graph slot of this item (-1: none) and the count of
    // pictures made for it, so the view knows when to upload a new one.
    int nodeSlot = -1;
    quint32 pictureSerial = 0;

    bool hasPicture() const { return !picture.isNull(); }
    QString toString() const;
};

} // namespace tavik
