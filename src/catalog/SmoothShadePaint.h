#pragma once

#include <QQuickPaintedItem>

namespace tavik {

// A painted shade (a gradient, with no detail to lose) is painted at a
// quarter of the item's resolution and drawn stretched: its picture, kept
// both in memory and as a texture, is sixteen times smaller, and looks the
// same.
inline void paintShadeAtQuarterResolution(QQuickPaintedItem *item)
{
    const auto follow = [item] {
        const int w = qMax(1, qCeil(item->width() / 4));
        const int h = qMax(1, qCeil(item->height() / 4));
        item->setTextureSize(QSize(w, h));
    };
    QObject::connect(item, &QQuickItem::widthChanged, item, follow);
    QObject::connect(item, &QQuickItem::heightChanged, item, follow);
    follow();
}

} // namespace tavik
