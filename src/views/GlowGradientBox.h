#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// The face of the primary button: a rounded box filled with a diagonal
// gradient (or a flat grey while disabled) and a soft coloured glow below it.
// The item is `inset` larger than the box on every side so the glow has room.
// `fillProgress` (0 grey .. 1 gradient) and `glow` (0 .. 1) are animated by
// the view.
class GlowGradientBox : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal inset READ inset WRITE setInset NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(qreal fillProgress READ fillProgress WRITE setFillProgress NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(qreal glow READ glow WRITE setGlow NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor startColor MEMBER m_startColor NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor endColor MEMBER m_endColor NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor disabledColor MEMBER m_disabledColor NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(QColor glowColor MEMBER m_glowColor NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(qreal glowOffsetY MEMBER m_glowOffsetY NOTIFY appearanceChanged FINAL)
    Q_PROPERTY(qreal glowBlur MEMBER m_glowBlur NOTIFY appearanceChanged FINAL)
public:
    explicit GlowGradientBox(QQuickItem *parent = nullptr);

    qreal inset() const { return m_inset; }
    void setInset(qreal inset);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    qreal fillProgress() const { return m_fillProgress; }
    void setFillProgress(qreal progress);
    qreal glow() const { return m_glow; }
    void setGlow(qreal glow);

    void paint(QPainter *painter) override;

signals:
    void appearanceChanged();

private:
    const QImage &glowImage();

    qreal m_inset = 0;
    qreal m_radius = 10;
    qreal m_fillProgress = 1;
    qreal m_glow = 0;
    QColor m_startColor{0xFF, 0x3A, 0x5E};
    QColor m_endColor{0xFF, 0x5E, 0x36};
    QColor m_disabledColor{0xF1, 0xF1, 0xF1, 0x40};
    QColor m_glowColor{0xFF, 0x3A, 0x5E, 0x73};
    qreal m_glowOffsetY = 4;
    qreal m_glowBlur = 24;
    QImage m_glowCache;
    QString m_glowCacheKey;
};

// Blurs an ARGB32 premultiplied image in place: three box passes each way,
// close to a Gaussian of the given blur radius.
void blurImage(QImage &image, qreal blurRadius);

} // namespace tavik
