#pragma once

#include <QColor>
#include <QPainterPath>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// The small upward arrow of a header pop-up: a triangle with a rounded tip
// and rounded feet, filled in one colour over the item's area.
class PopoverArrowPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged FINAL)
public:
    explicit PopoverArrowPainter(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void colorChanged();

private:
    QColor m_color{0x21, 0x24, 0x26};
};

// The arrow's outline in an area w × h.
QPainterPath popoverArrowPath(qreal w, qreal h);

} // namespace tavik
