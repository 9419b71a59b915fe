#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// A radial shade centred on the box: transparent at the centre, `color` at
// `radiusFactor` times the box's shorter side and beyond.
class RadialShade : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(qreal radiusFactor READ radiusFactor WRITE setRadiusFactor NOTIFY appearanceChanged FINAL)
public:
    explicit RadialShade(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal radiusFactor() const { return m_radiusFactor; }
    void setRadiusFactor(qreal factor);

    void paint(QPainter *painter) override;

signals:
    void appearanceChanged();

private:
    QColor m_color{0, 0, 0, 158};
    qreal m_radiusFactor = 1.05;
};

} // namespace tavik
