/*
 * Paints a box with a radial gradient that grows from clear to the set colour; a real change to
 * either property signals and schedules a repaint.
 */
#include "RadialShade.h"

#include "views/SmoothShadePaint.h"

#include <QPainter>
#include <QRadialGradient>

#include <algorithm>

namespace tavik {

RadialShade::RadialShade(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setOpaquePainting(false);
    paintShadeAtQuarterResolution(this);
}

void RadialShade::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit appearanceChanged();
    update();
}

void RadialShade::setRadiusFactor(qreal factor)
{
    if (qFuzzyCompare(m_radiusFactor, factor))
        return;
    m_radiusFactor = factor;
    emit appearanceChanged();
    update();
}

void RadialShade::paint(QPainter *painter)
{
    const QRectF box(0, 0, width(), height());
    if (box.isEmpty())
        return;
    // For a 400 by 200 box at factor 1.05 the radius is 210; the corners, about 224 away, get the
    // full colour through the pad spread.
    const qreal radius = std::min(box.width(), box.height()) * m_radiusFactor;
    QRadialGradient gradient(box.center(), radius);
    // Keeps the colour's own red, green and blue, so only the opacity changes along the fade.
    QColor clear = m_color;
    clear.setAlpha(0);
    gradient.setColorAt(0, clear);
    gradient.setColorAt(1, m_color);
    gradient.setSpread(QGradient::PadSpread);
    painter->fillRect(box, gradient);
}

} // namespace tavik
