/*
 * Fills the item's box with a gradient whose geometry is worked out anew at each paint from the
 * current size, so nothing is cached between paints. The setters ignore equal values, store the
 * new one, announce it and ask for a repaint. Whether the corners are round also decides the
 * texture size, so a new radius updates that too.
 */
#include "DiagonalGradient.h"

#include "SmoothShadePaint.h"

#include <QLinearGradient>
#include <QPainter>

namespace tavik {

DiagonalGradient::DiagonalGradient(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setOpaquePainting(false);
    paintShadeAtQuarterResolution(this, [this] { return m_radius > 0; });
}

void DiagonalGradient::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    // The size is chosen from the radius just stored, so this has to follow the assignment.
    setTextureSize(shadeTextureSize(this, m_radius > 0));
    update();
}

void DiagonalGradient::setColor(QColor &slot, const QColor &color)
{
    if (slot == color)
        return;
    slot = color;
    emit colorsChanged();
    update();
}

void DiagonalGradient::setStartColor(const QColor &color) { setColor(m_start, color); }
void DiagonalGradient::setMiddleColor(const QColor &color) { setColor(m_middle, color); }
void DiagonalGradient::setEndColor(const QColor &color) { setColor(m_end, color); }

void DiagonalGradient::paint(QPainter *painter)
{
    const qreal w = width();
    const qreal h = height();
    if (w <= 0 || h <= 0)
        return;
    // Painted in unit-square coordinates stretched to the box: the gradient
    // runs corner to corner and its lines of equal colour are parallel to
    // the other diagonal, whatever the box's shape.
    QLinearGradient gradient(QPointF(0, 0), QPointF(1, 1));
    gradient.setColorAt(0, m_start);
    if (m_middle.isValid())
        gradient.setColorAt(0.5, m_middle);
    gradient.setColorAt(1, m_end);
    QBrush brush(gradient);
    // In a 200 x 100 box the unit points (1, 0) and (0, 1) land on (200, 0) and (0, 100); both are
    // halfway along the gradient, which puts the middle colour on that diagonal.
    brush.setTransform(QTransform::fromScale(w, h));
    painter->save();
    if (m_radius > 0) {
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(brush);
        painter->drawRoundedRect(QRectF(0, 0, w, h), m_radius, m_radius);
    } else {
        painter->fillRect(QRectF(0, 0, w, h), brush);
    }
    painter->restore();
}

} // namespace tavik
