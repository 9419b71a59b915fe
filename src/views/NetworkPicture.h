#pragma once

#include "PictureCache.h"

#include <QImage>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// A picture from an http(s) address covering its box (scaled to fill,
// centred, cropped), decoded at `decodeWidth` through the process-wide
// picture cache. Draws nothing until the picture is there. With a `radius`,
// the picture is cut to the box and its corners rounded once, when it is
// decoded: no layer or mask per item.
class NetworkPicture : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged FINAL)
    Q_PROPERTY(int decodeWidth READ decodeWidth WRITE setDecodeWidth NOTIFY decodeWidthChanged FINAL)
    // In the item's own units.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged FINAL)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged FINAL)
public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit NetworkPicture(QQuickItem *parent = nullptr);
    ~NetworkPicture() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    int decodeWidth() const { return m_decodeWidth; }
    void setDecodeWidth(int width);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    Status status() const { return m_status; }
    // The decoded picture (null unless Ready).
    QImage image() const { return m_image; }

signals:
    void sourceChanged();
    void decodeWidthChanged();
    void radiusChanged();
    void statusChanged();

protected:
    void componentComplete() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    void reload();
    PictureShape shape() const;
    void setStatus(Status status);
    void take(const QImage &image);

    QUrl m_source;
    int m_decodeWidth = 0;
    qreal m_radius = 0;
    // The shape the picture was asked for in.
    PictureShape m_shape;
    Status m_status = Null;
    QImage m_image;
    quint64 m_ticket = 0;
    quint64 m_serial = 0;
    bool m_imageChanged = false;
};

} // namespace tavik
