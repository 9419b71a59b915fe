#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// A box filled with a linear gradient from its top-left to its bottom-right
// corner over two colours, or three with the middle one halfway. The stops
// are placed as on the unit square stretched to the box, so the middle
// stop lies on the other diagonal. Works with every scene-graph backend.
class DiagonalGradient : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY colorsChanged FINAL)
    // Unset (invalid): no middle stop.
    Q_PROPERTY(QColor middleColor READ middleColor WRITE setMiddleColor NOTIFY colorsChanged FINAL)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY colorsChanged FINAL)
    // Rounded corners, in the item's units; 0 keeps them square.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged FINAL)
public:
    explicit DiagonalGradient(QQuickItem *parent = nullptr);

    QColor startColor() const { return m_start; }
    void setStartColor(const QColor &color);
    QColor middleColor() const { return m_middle; }
    void setMiddleColor(const QColor &color);
    QColor endColor() const { return m_end; }
    void setEndColor(const QColor &color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter *painter) override;

signals:
    void colorsChanged();
    void radiusChanged();

private:
    void setColor(QColor &slot, const QColor &color);

    QColor m_start;
    QColor m_middle;
    QColor m_end;
    qreal m_radius = 0;
};

} // namespace tavik
