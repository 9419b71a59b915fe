#pragma once

#include "danmaku/DanmakuItem.h"
#include "danmaku/DanmakuRenderOptions.h"

#include <QPen>
#include <QRgb>
#include <QSize>
#include <memory>

class QPainter;

namespace tavik {

// The font of one renderer: family, weight index (0..8) and size.
struct DanmakuFontSpec {
    std::optional<QString> family;
    int weightIndex = 4;
    double size = 16.0;

    static DanmakuFontSpec of(const DanmakuRenderOptions &options)
    {
        return {options.fontFamily, options.fontWeightIndex, options.fontSize};
    }
};

// Lays out one line of text; injected so that placement and motion are
// tested without fonts.
class DanmakuTextMeasurer {
public:
    virtual ~DanmakuTextMeasurer() = default;
    virtual std::shared_ptr<const DanmakuTextLayout> layout(const QString &text, const DanmakuFontSpec &font) = 0;
    // The process's measurer over the system fonts.
    static std::shared_ptr<DanmakuTextMeasurer> system();
};

// Opaque black for a fill of brightness 0.2 or more, opaque white below.
QRgb danmakuOutlineColor(QRgb fill);

// `layoutFillText` and the measuring of `ensureItemTexts`: lays out the
// missing texts and sets the item's width and height.
void ensureItemTexts(DanmakuItem &item, DanmakuTextMeasurer &measurer, const DanmakuFontSpec &font,
                     double strokeWidth);

// The bitmap size of an item's picture and the scale it is drawn at: the
// pixel ratio, lowered so that no side passes 8192 device pixels.
struct DanmakuPictureGeometry {
    QSize pixels;
    double scale = 1.0;
};
inline constexpr double kDanmakuMaxPictureSide = 8192.0;
DanmakuPictureGeometry danmakuPictureGeometry(double width, double height, bool selfSend, double pixelRatio);

// Makes the item's picture unless it has one; releases its texts. False when
// no picture could be made (the item keeps its texts).
bool buildItemPicture(DanmakuItem &item, DanmakuTextMeasurer &measurer, const DanmakuFontSpec &font,
                      double strokeWidth, double pixelRatio);

// The pen that paints a fill text's glyphs (at `glyphScale` logical pixels
// per unit) as its outline: `strokeWidth` wide, round caps and joins, its
// colour by the fill's brightness.
QPen layoutOutlineText(QRgb fill, double strokeWidth, double glyphScale);

// Draws an item from its laid-out texts, its top left at the painter's
// origin: the outline, the fill, and the frame of the viewer's own. Nothing
// without a fill text.
void paintItemText(QPainter &painter, const DanmakuItem &item, double strokeWidth);

// Drops the item's picture and texts; the item stays where it is.
void releaseDanmakuItem(DanmakuItem &item);

inline constexpr QRgb kDanmakuFrameColor = 0xFF4CAF50;

} // namespace tavik
