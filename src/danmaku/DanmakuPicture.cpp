/*
 * Turns a comment's text into a picture, or draws it straight from its glyphs. The measurer
 * produces a glyph path at a fixed layout size plus a scale, and ensureItemTexts() stores that on
 * the item along with its outer size. paintItemText() draws from this, both for direct drawing and
 * inside buildItemPicture(), which renders into a transparent image and then drops the texts.
 * Releasing an item clears picture and texts together, so its next use measures it afresh.
 */
#include "danmaku/DanmakuPicture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <cmath>

namespace tavik {

namespace {

// Glyphs are laid out at one pixel size and scaled to the requested one, so
// that sizes between whole pixels keep their exact proportions and the text
// needs no knowledge of the screen's dots per inch.
constexpr int kLayoutPixelSize = 64;

QFont layoutFont(const DanmakuFontSpec &fontSpec)
{
    QFont font;
    QStringList families;
    // The chosen family goes first, so the names after it serve for glyphs it lacks or when it is
    // not installed.
    if (fontSpec.family)
        families << *fontSpec.family;
    // The theme's fallbacks, then the CJK family present on Linux.
    families << QStringLiteral("Microsoft YaHei") << QStringLiteral("Microsoft YaHei UI")
             << QStringLiteral("SimHei") << QStringLiteral("SimSun") << QStringLiteral("Arial Unicode MS")
             << QStringLiteral("Noto Sans CJK SC");
    font.setFamilies(families);
    font.setPixelSize(kLayoutPixelSize);
    // Index 0 gives weight 100, 4 gives 500 and 8 gives 900; an index outside that range is pulled
    // to the nearest end.
    font.setWeight(static_cast<QFont::Weight>(100 * (std::clamp(fontSpec.weightIndex, 0, 8) + 1)));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

class QtTextMeasurer final : public DanmakuTextMeasurer {
public:
    std::shared_ptr<const DanmakuTextLayout> layout(const QString &text, const DanmakuFontSpec &fontSpec) override
    {
        // Size is left out of this test on purpose: it enters through the scale alone, so font and
        // metrics are reused across sizes.
        if (!m_font || fontSpec.family != m_fontSpec.family || fontSpec.weightIndex != m_fontSpec.weightIndex) {
            m_font = layoutFont(fontSpec);
            m_metrics.emplace(*m_font);
        }
        m_fontSpec = fontSpec;
        auto result = std::make_shared<DanmakuTextLayout>();
        // A size of 16 gives 16 / 64 = 0.25, so an advance of 400 layout units becomes a width of
        // 100.
        const double k = fontSpec.size / kLayoutPixelSize;
        result->glyphScale = k;
        result->ascent = m_metrics->ascent() * k;
        result->size = QSizeF(m_metrics->horizontalAdvance(text) * k, m_metrics->height() * k);
        // The path stays in unscaled layout units, with its baseline at the ascent so that the
        // line's top sits at 0. Whoever draws it must apply glyphScale.
        result->glyphs.addText(0, m_metrics->ascent(), *m_font, text);
        return result;
    }

private:
    std::optional<QFont> m_font;
    std::optional<QFontMetricsF> m_metrics;
    DanmakuFontSpec m_fontSpec;
};

} // namespace

std::shared_ptr<DanmakuTextMeasurer> DanmakuTextMeasurer::system()
{
    // One instance serves all callers, so the font it last built is shared between them.
    static const std::shared_ptr<DanmakuTextMeasurer> measurer = std::make_shared<QtTextMeasurer>();
    return measurer;
}

QRgb danmakuOutlineColor(QRgb fill)
{
    // Pure blue reaches 0.114 and gets a white outline; pure red reaches 0.299 and gets a black
    // one. Alpha plays no part.
    const double brightness = 0.299 * qRed(fill) / 255.0 + 0.587 * qGreen(fill) / 255.0 + 0.114 * qBlue(fill) / 255.0;
    // 51 in each channel is exactly 0.2 but can come out a hair below it.
    return brightness >= 0.2 - 1e-9 ? 0xFF000000 : 0xFFFFFFFF;
}

void ensureItemTexts(DanmakuItem &item, DanmakuTextMeasurer &measurer, const DanmakuFontSpec &font,
                     double strokeWidth)
{
    // Texts already laid out are kept even if the font or stroke passed in differs; the item must
    // be released before a new font can take effect.
    if (!item.fillText) {
        item.fillText = measurer.layout(item.content.drawnText(), font);
        // Half a stroke is reserved on each side, and the viewer's own comments get 2 more left
        // and right. Text 100 wide with a stroke of 2 gives 102, or 106 for an own comment.
        item.width = item.fillText->size.width() + (item.content.selfSend ? 4 : 0) + strokeWidth;
        item.height = item.fillText->size.height() + strokeWidth;
    }
    // The outline is drawn from the same glyphs, stroked.
    if (strokeWidth > 0)
        item.outlineText = true;
}

DanmakuPictureGeometry danmakuPictureGeometry(double width, double height, bool selfSend, double pixelRatio)
{
    // At ratio 2, an item 5000 wide would need 10000 pixels, so the scale drops to 2 * 8192 /
    // 10000 = 1.6384 and the width becomes 8192. Both sides use the same scale, which keeps the
    // proportions.
    const double side = std::max(selfSend ? width + 4 : width, height) * pixelRatio;
    const double scale = side > kDanmakuMaxPictureSide ? pixelRatio * kDanmakuMaxPictureSide / side : pixelRatio;
    // A hair of rounding error must not add a whole pixel.
    const auto up = [](double v) { return static_cast<int>(std::ceil(v - 1e-9)); };
    return {QSize(up(width * scale), up(height * scale)), scale};
}

QPen layoutOutlineText(QRgb fill, double strokeWidth, double glyphScale)
{
    QPen outline(QColor::fromRgba(danmakuOutlineColor(fill)));
    // The painter is already scaled by glyphScale when this pen is used. Dividing cancels that: a
    // stroke of 2 at 0.25 is set as 8 units and comes out 2 wide.
    outline.setWidthF(strokeWidth / glyphScale);
    outline.setCapStyle(Qt::RoundCap);
    outline.setJoinStyle(Qt::RoundJoin);
    return outline;
}

void paintItemText(QPainter &painter, const DanmakuItem &item, double strokeWidth)
{
    if (!item.fillText)
        return;
    const double s = strokeWidth;
    // Moves the text in by the margins reserved in the item's size, so the outline is not cut at
    // the top left. An own comment with a stroke of 2 starts at (3, 1).
    const QPointF offset((item.content.selfSend ? 2 : 0) + s / 2, s / 2);
    const DanmakuTextLayout &text = *item.fillText;
    painter.save();
    painter.translate(offset);
    painter.scale(text.glyphScale, text.glyphScale);
    // The outline goes first because a stroke is centred on the glyph edge; the fill then covers
    // its inner half and the letters keep their shape.
    if (item.outlineText && s > 0)
        painter.strokePath(text.glyphs, layoutOutlineText(item.content.color, s, text.glyphScale));
    painter.fillPath(text.glyphs, QColor::fromRgba(item.content.color));
    painter.restore();
    if (item.content.selfSend) {
        QPen frame{QColor::fromRgba(kDanmakuFrameColor)};
        // Set after the glyph scale is undone, so the width is in item units. A width of 0 makes
        // Qt draw a line one pixel wide.
        frame.setWidthF(s);
        painter.save();
        painter.setPen(frame);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(0, 0, item.width, item.height));
        painter.restore();
    }
}

bool buildItemPicture(DanmakuItem &item, DanmakuTextMeasurer &measurer, const DanmakuFontSpec &font,
                      double strokeWidth, double pixelRatio)
{
    if (item.hasPicture())
        return true;
    ensureItemTexts(item, measurer, font, strokeWidth);
    const DanmakuPictureGeometry geometry = danmakuPictureGeometry(item.width, item.height,
                                                                   item.content.selfSend, pixelRatio);
    // Either side being zero is enough to fail. The texts stay on the item, so it can still be
    // drawn from them.
    if (geometry.pixels.isEmpty())
        return false;
    QImage image(geometry.pixels, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return false;
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is moved, since an image must not
        // change hands while it is being painted on.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(geometry.scale, geometry.scale);
        paintItemText(painter, item, strokeWidth);
    }
    item.picture = std::move(image);
    item.pictureSource.reset();
    // The glyphs are no longer needed once drawn into the picture; width and height remain, as
    // placement still depends on them.
    item.fillText.reset();
    item.outlineText = false;
    ++item.pictureSerial;
    return true;
}

// Size, position and drawing time are kept, so a released item carries on its course while it
// waits for a new picture.
void releaseDanmakuItem(DanmakuItem &item)
{
    item.picture = QImage();
    item.pictureSource.reset();
    item.fillText.reset();
    item.outlineText = false;
}

QString DanmakuItem::toString() const
{
    return QStringLiteral("DanmakuItem(content=") + content.toString() + QStringLiteral(", xPos=")
        + QString::number(xPos) + QStringLiteral(", yPos=") + QString::number(yPos) + QStringLiteral(", size=")
        + QString::number(width) + QStringLiteral("x") + QString::number(height) + QStringLiteral(", drawTick=")
        + (drawTick ? QString::number(*drawTick) : QStringLiteral("null")) + QStringLiteral(")");
}

} // namespace tavik
