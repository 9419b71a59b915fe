#pragma once

#include "PictureCache.h"

#include <QImage>
#include <QQuickItem>
#include <QUrl>
#include <optional>
#include <QtQml/qqmlregistration.h>

namespace tavik {

// A picture from an http(s) address covering its box (scaled to fill,
// centred, cropped), decoded at `decodeWidth` through the process-wide
// picture cache. Draws nothing until the picture is there. With a `radius`,
// the picture is cut to the box and its corners rounded once, when it is
// decoded: no layer or mask per item.
// Once its texture holds the pixels, the item lets go of the decoded picture
// (the software rasteriser's texture is itself a copy in memory): the cache
// then keeps only the fetched bytes, and decodes them again should the
// texture be lost (the window's scene graph released, the item moved to
// another window).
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
    // The decoded picture (null unless Ready), decoded again from the
    // cache's bytes when the item has let go of it.
    QImage image() const;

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
    // What the cache handed over, to be released under the same key.
    struct HeldPicture {
        QUrl url;
        int decodeWidth = 0;
        PictureShape shape;
    };
    void take(const QImage &image, const HeldPicture &held);
    // Drops the item's copy of the pixels and its hold on the cache's.
    void letGo();
    // The texture was lost after the pixels were let go: take them again.
    void restorePicture();

    QUrl m_source;
    int m_decodeWidth = 0;
    qreal m_radius = 0;
    // The shape the picture was asked for in.
    PictureShape m_shape;
    Status m_status = Null;
    // Until the texture has them.
    QImage m_image;
    std::optional<HeldPicture> m_held;
    quint64 m_ticket = 0;
    quint64 m_serial = 0;
    bool m_imageChanged = false;
    // The picture's size, kept when its pixels are let go (read by the
    // render thread while the main thread waits).
    QSize m_pictureSize;
};

} // namespace tavik
