#include "NetworkPicture.h"

#include <QPointer>
#include <QQuickWindow>
#include <QSGImageNode>

#include <utility>

namespace tavik {

NetworkPicture::NetworkPicture(QQuickItem *parent) : QQuickItem(parent) { setFlag(ItemHasContents, true); }

NetworkPicture::~NetworkPicture()
{
    if (m_ticket)
        PictureCache::instance().forget(m_ticket);
    letGo();
}

void NetworkPicture::letGo()
{
    m_image = QImage();
    if (const std::optional<HeldPicture> held = std::exchange(m_held, std::nullopt))
        PictureCache::instance().release(held->url, held->decodeWidth, held->shape);
}

void NetworkPicture::setSource(const QUrl &source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
    reload();
}

void NetworkPicture::setDecodeWidth(int width)
{
    if (m_decodeWidth == width)
        return;
    m_decodeWidth = width;
    emit decodeWidthChanged();
    reload();
}

void NetworkPicture::setRadius(qreal radius)
{
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    emit radiusChanged();
    reload();
}

PictureShape NetworkPicture::shape() const
{
    if (m_radius <= 0 || width() <= 0 || m_decodeWidth <= 0)
        return {};
    const qreal pixels = m_decodeWidth / width();
    return PictureShape{qRound(height() * pixels), m_radius * pixels};
}

void NetworkPicture::componentComplete()
{
    QQuickItem::componentComplete();
    reload();
}

void NetworkPicture::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void NetworkPicture::reload()
{
    // Both inputs settle while the view is built; only then is anything asked.
    if (!isComponentComplete())
        return;
    PictureCache &cache = PictureCache::instance();
    if (m_ticket) {
        cache.forget(m_ticket);
        m_ticket = 0;
    }
    letGo();
    m_pictureSize = QSize();
    m_imageChanged = true;
    update();
    m_shape = shape();
    // A rounded picture is cut to its box: without a height there is no box yet.
    const bool unsized = m_decodeWidth <= 0 || (m_radius > 0 && m_shape.height <= 0);
    const QString scheme = m_source.scheme().toLower();
    if (m_source.isEmpty() || unsized || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
        setStatus(m_source.isEmpty() || unsized ? Null : Error);
        return;
    }
    setStatus(Loading);
    QPointer<NetworkPicture> self(this);
    const quint64 serial = ++m_serial;
    const HeldPicture asked{m_source, m_decodeWidth, m_shape};
    const quint64 ticket = cache.request(m_source, m_decodeWidth, [self, serial, asked](const QImage &image) {
        if (self && self->m_serial == serial)
            self->take(image, asked);
        else if (!image.isNull())
            PictureCache::instance().release(asked.url, asked.decodeWidth, asked.shape);
    }, m_shape);
    // A cached picture has been taken already.
    if (m_status == Loading)
        m_ticket = ticket;
}

void NetworkPicture::take(const QImage &image, const HeldPicture &held)
{
    m_ticket = 0;
    letGo();
    m_image = image;
    if (!image.isNull())
        m_held = held;
    m_pictureSize = image.size();
    m_imageChanged = true;
    update();
    setStatus(image.isNull() ? Error : Ready);
}

void NetworkPicture::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        update();
        // The width's decode width follows through a binding: the new shape is
        // asked for once both have settled.
        if (m_radius > 0)
            polish();
    }
}

void NetworkPicture::updatePolish()
{
    if (isComponentComplete() && !(shape() == m_shape))
        reload();
}

QImage NetworkPicture::image() const
{
    if (m_status != Ready || !m_image.isNull())
        return m_image;
    PictureCache &cache = PictureCache::instance();
    const QImage image = cache.cached(m_source, m_decodeWidth, m_shape);
    cache.release(m_source, m_decodeWidth, m_shape);
    return image;
}

void NetworkPicture::restorePicture()
{
    if (m_status != Ready || !m_image.isNull() || m_pictureSize.isEmpty())
        return;
    PictureCache &cache = PictureCache::instance();
    if (cache.held(m_source, m_decodeWidth, m_shape) == PictureCache::Held::Pixels) {
        take(cache.cached(m_source, m_decodeWidth, m_shape), HeldPicture{m_source, m_decodeWidth, m_shape});
        return;
    }
    // Asked for again: the cache decodes its bytes off this thread (or
    // fetches the picture anew when they are gone).
    reload();
}

QSGNode *NetworkPicture::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // Runs on the render thread while the main thread waits.
    auto *node = static_cast<QSGImageNode *>(old);
    if (m_pictureSize.isEmpty() || width() <= 0 || height() <= 0 || !window()) {
        delete node;
        return nullptr;
    }
    if (!node && m_image.isNull()) {
        // The texture went with the scene graph after the pixels were let go.
        QMetaObject::invokeMethod(this, &NetworkPicture::restorePicture, Qt::QueuedConnection);
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        m_imageChanged = true;
    }
    if (m_imageChanged) {
        node->setTexture(window()->createTextureFromImage(m_image));
        m_imageChanged = false;
        // The texture has its own reference until the pixels are uploaded;
        // after that only it needs them.
        m_image = QImage();
        if (const std::optional<HeldPicture> held = std::exchange(m_held, std::nullopt)) {
            QMetaObject::invokeMethod(
                &PictureCache::instance(),
                [held] { PictureCache::instance().release(held->url, held->decodeWidth, held->shape); },
                Qt::QueuedConnection);
        }
    }
    node->setFiltering(QSGTexture::Linear);
    // Cover: scale to fill the box, centred, the rest cropped.
    const QSizeF picture = m_pictureSize;
    const qreal scale = std::max(width() / picture.width(), height() / picture.height());
    const QSizeF shown(width() / scale, height() / scale);
    node->setSourceRect(QRectF(QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2),
                               shown));
    node->setRect(boundingRect());
    return node;
}

} // namespace tavik
