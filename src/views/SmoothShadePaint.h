#pragma once

#include <QQuickPaintedItem>

#include <functional>

namespace tavik {

// A painted shade (a gradient, with no detail to lose) is painted at a
// quarter of the item's resolution and drawn stretched: its picture, kept
// both in memory and as a texture, is sixteen times smaller, and looks the
// same.

// The texture of a shade: a quarter of the item's resolution, or all of it
// for a shade with a sharp edge of its own (rounded corners).
inline QSize shadeTextureSize(const QQuickItem *item, bool sharpEdge)
{
    const int divisor = sharpEdge ? 1 : 4;
    return QSize(qMax(1, qCeil(item->width() / divisor)), qMax(1, qCeil(item->height() / divisor)));
}

// `sharpEdge` tells, whenever the size changes, whether the shade has one.
inline void paintShadeAtQuarterResolution(QQuickPaintedItem *item, std::function<bool()> sharpEdge = {})
{
    const auto follow = [item, sharpEdge] { item->setTextureSize(shadeTextureSize(item, sharpEdge && sharpEdge())); };
    QObject::connect(item, &QQuickItem::widthChanged, item, follow);
    QObject::connect(item, &QQuickItem::heightChanged, item, follow);
    follow();
}

} // namespace tavik
