/*
 * Fills an upward-pointing arrow fitted to the item's size, and repaints when its colour really
 * changes.
 */
#include "PopoverArrowPainter.h"

#include <QPainter>

namespace tavik {

QPainterPath popoverArrowPath(qreal w, qreal h)
{
    QPainterPath path;
    path.moveTo(0, h);
    // The curved feet and tip keep their size whatever the width: at w = 20 this side climbs from
    // x = 4 to 8.6. Below w = 10.8 it would lean outwards.
    path.quadTo(2, h, 4, h - 2);
    path.lineTo(w / 2 - 1.4, 1.4);
    path.quadTo(w / 2, 0, w / 2 + 1.4, 1.4);
    path.lineTo(w - 4, h - 2);
    path.quadTo(w - 2, h, w, h);
    path.closeSubpath();
    return path;
}

PopoverArrowPainter::PopoverArrowPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void PopoverArrowPainter::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

void PopoverArrowPainter::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(popoverArrowPath(width(), height()), m_color);
}

} // namespace tavik
