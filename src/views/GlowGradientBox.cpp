/*
 * Paints a box in layers: a blurred glow image, a flat colour and a gradient, the last two
 * cross-faded by the fill progress. The glow is costly, so it is rendered and blurred only when
 * its cache key changes, while its strength is applied as painter opacity. Property changes meet
 * in one signal, which requests the repaint.
 */
#include "GlowGradientBox.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <vector>

namespace tavik {

namespace {
// One horizontal box-blur pass of `radius` over every row of `image`.
void boxBlurRows(QImage &image, int radius)
{
    // Keeps a running sum per channel over a window of 2 * radius + 1 pixels, so the cost per
    // pixel does not grow with the radius. With radius 1, a lone value of 90 between zeros becomes
    // 30, 30, 30.
    const int w = image.width();
    const int h = image.height();
    const int span = 2 * radius + 1;
    // The row is overwritten as it is blurred, while the window still needs the original values
    // behind it, hence the copy.
    std::vector<quint32> row(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        std::copy(line, line + w, row.begin());
        int sum[4] = {0, 0, 0, 0};
        const auto add = [&](int x, int sign) {
            // Pixels beyond the row count as transparent, so the blur fades out at the image's
            // edges.
            const quint32 p = x >= 0 && x < w ? row[static_cast<size_t>(x)] : 0u;
            for (int c = 0; c < 4; ++c)
                sum[c] += sign * static_cast<int>((p >> (8 * c)) & 0xFF);
        };
        for (int x = -radius; x <= radius; ++x)
            add(x, 1);
        for (int x = 0; x < w; ++x) {
            quint32 out = 0;
            for (int c = 0; c < 4; ++c)
                out |= static_cast<quint32>(sum[c] / span) << (8 * c);
            line[x] = out;
            add(x - radius, -1);
            add(x + radius + 1, 1);
        }
    }
}

// The matrix swaps x and y, which lets the row blur serve for columns; applying it twice restores
// the orientation.
QImage transposed(const QImage &image) { return image.transformed(QTransform(0, 1, 1, 0, 0, 0)); }
} // namespace

void blurImage(QImage &image, qreal blurRadius)
{
    // A blur radius r is a Gaussian of sigma ~ 0.577 r + 0.5; three box
    // passes of width sqrt(12 sigma^2 / 3 + 1) approximate it.
    const qreal sigma = blurRadius * 0.57735 + 0.5;
    // Solves width = 2 * radius + 1 for the radius. A blur of 24 gives sigma 14.36 and 13.87,
    // rounded to 14, so each pass averages 29 pixels. Small blurs that round to 0 still use 1.
    const int radius = std::max(1, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    for (int pass = 0; pass < 3; ++pass)
        boxBlurRows(image, radius);
    QImage columns = transposed(image);
    for (int pass = 0; pass < 3; ++pass)
        boxBlurRows(columns, radius);
    image = transposed(columns);
}

GlowGradientBox::GlowGradientBox(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Properties bound straight to members have no setter here; their notify signal is what gets
    // them repainted.
    connect(this, &GlowGradientBox::appearanceChanged, this, [this] { update(); });
}

void GlowGradientBox::setInset(qreal inset)
{
    if (qFuzzyCompare(m_inset, inset))
        return;
    m_inset = inset;
    emit appearanceChanged();
}

void GlowGradientBox::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    emit appearanceChanged();
}

void GlowGradientBox::setFillProgress(qreal progress)
{
    // Clamped before the comparison, so values beyond the range that end at the same limit cause
    // no repaint, and the opacities derived from it stay within 0 and 1.
    progress = std::clamp(progress, 0.0, 1.0);
    if (qFuzzyCompare(m_fillProgress, progress))
        return;
    m_fillProgress = progress;
    emit appearanceChanged();
}

void GlowGradientBox::setGlow(qreal glow)
{
    glow = std::clamp(glow, 0.0, 1.0);
    if (qFuzzyCompare(m_glow, glow))
        return;
    m_glow = glow;
    emit appearanceChanged();
}

const QImage &GlowGradientBox::glowImage()
{
    const QSize size(static_cast<int>(std::ceil(width())), static_cast<int>(std::ceil(height())));
    // The glow strength and fill progress are left out of the key on purpose: they do not alter
    // this image, so animating them reuses the blurred copy.
    const QString key = QStringLiteral("%1x%2/%3/%4/%5/%6/%7")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(m_inset)
                            .arg(m_radius)
                            .arg(m_glowColor.name(QColor::HexArgb))
                            .arg(m_glowOffsetY)
                            .arg(m_glowBlur);
    if (key == m_glowCacheKey)
        return m_glowCache;
    m_glowCacheKey = key;
    m_glowCache = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_glowCache.fill(Qt::transparent);
    if (!size.isEmpty()) {
        QPainter p(&m_glowCache);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_glowColor);
        const QRectF box(m_inset, m_inset + m_glowOffsetY, width() - 2 * m_inset, height() - 2 * m_inset);
        p.drawRoundedRect(box, m_radius, m_radius);
        // Painting has to end before the blur rewrites the image's pixels directly.
        p.end();
        blurImage(m_glowCache, m_glowBlur);
    }
    return m_glowCache;
}

void GlowGradientBox::paint(QPainter *painter)
{
    const QRectF box(m_inset, m_inset, width() - 2 * m_inset, height() - 2 * m_inset);
    if (box.width() <= 0 || box.height() <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    // At zero strength the glow image is not even built.
    if (m_glow > 0) {
        painter->setOpacity(m_glow);
        painter->drawImage(QPointF(0, 0), glowImage());
        painter->setOpacity(1);
    }
    QPainterPath shape;
    shape.addRoundedRect(box, m_radius, m_radius);
    // At progress 0.25 the flat colour is drawn at opacity 0.75 and the gradient over it at 0.25;
    // at either end only one of them is drawn.
    if (m_fillProgress < 1) {
        painter->setOpacity(1 - m_fillProgress);
        painter->fillPath(shape, m_disabledColor);
    }
    if (m_fillProgress > 0) {
        // Runs along the box's real diagonal, so lines of equal colour are perpendicular to it,
        // unlike a gradient stretched from the unit square.
        QLinearGradient gradient(box.topLeft(), box.bottomRight());
        gradient.setColorAt(0, m_startColor);
        gradient.setColorAt(1, m_endColor);
        painter->setOpacity(m_fillProgress);
        painter->fillPath(shape, gradient);
    }
    painter->setOpacity(1);
}

} // namespace tavik
