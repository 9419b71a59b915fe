#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// A soft shadow under a rounded card. The item covers the card's box; the
// shadow is drawn offset and blurred beyond it (the item does not clip).
class CardShadow : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER m_color NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(qreal radius MEMBER m_radius NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(qreal offsetX MEMBER m_offsetX NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(qreal offsetY MEMBER m_offsetY NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(qreal blur MEMBER m_blur NOTIFY appearanceChanged FINAL)
    // How far the shadow reaches beyond the card: the view makes the item
    // this much larger than the card on every side.
    Q_PROPERTY(int margin READ margin NOTIFY appearanceChanged FINAL)
public:
    explicit CardShadow(QQuickItem *parent = nullptr);

    int margin() const;
    void paint(QPainter *painter) override;

signals:
    void appearanceChanged();

private:
    QColor m_color{0, 0, 0, 0x33};
    qreal m_radius = 10;
    qreal m_offsetX = 2;
    qreal m_offsetY = 2;
    qreal m_blur = 15;
    QImage m_cache;
    QString m_cacheKey;
};

} // namespace tavik
