#include "PictureDecode.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace tavik {

namespace {

// The part of `image` that covers a box of `box`'s shape, centred, with its
// corners rounded by `radius` box pixels. A picture smaller than the box is
// not enlarged: the part is cut at the picture's own resolution and the
// radius scaled with it.
QImage cutToShape(const QImage &image, QSize box, qreal radius)
{
    const qreal cover = std::max(qreal(box.width()) / image.width(), qreal(box.height()) / image.height());
    // Already decoded at the covering size (to a pixel): no second resampling.
    const qreal scale = cover >= 0.99 ? 1 : cover;
    const QImage scaled = scale < 1
        ? image.scaled(qMax(1, qCeil(image.width() * scale)), qMax(1, qCeil(image.height() * scale)),
                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        : image;
    const QSize part(qBound(1, qRound(box.width() * scale / cover), scaled.width()),
                     qBound(1, qRound(box.height() * scale / cover), scaled.height()));
    const QPoint origin((scaled.width() - part.width()) / 2, (scaled.height() - part.height()) / 2);
    const qreal r = radius * scale / cover;
    if (r <= 0)
        return scaled.copy(QRect(origin, part));
    QImage out(part, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(scaled));
    painter.setBrushOrigin(-origin);
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(part)), r, r);
    return out;
}

} // namespace

QSize pictureDecodeSize(QSize natural, int width, PictureShape shape)
{
    if (!natural.isValid() || natural.isEmpty() || width <= 0)
        return {};
    if (qint64(natural.width()) * natural.height() > kMaxSourcePixels)
        return {};
    double scale = shape.isPlain()
        ? double(width) / natural.width()
        : std::max(double(width) / natural.width(), double(shape.height) / natural.height());
    scale = std::min(scale, 1.0);
    // A picture far taller than wide would still hold millions of pixels at
    // the box's width.
    const double pixels = double(natural.width()) * natural.height() * scale * scale;
    if (pixels > double(kMaxPicturePixels))
        scale *= std::sqrt(double(kMaxPicturePixels) / pixels);
    // Rounded down, so the cap holds; never below one pixel.
    return QSize(qMax(1, int(natural.width() * scale)), qMax(1, int(natural.height() * scale)));
}

QSize pictureSourceSize(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

QImage decodePicture(const QByteArray &bytes, int width, PictureShape shape)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    reader.setAllocationLimit(kDecodeAllocationLimitMiB);
    const QSize natural = reader.size();
    const QSize target = pictureDecodeSize(natural, width, shape);
    if (target.isEmpty())
        return {};
    if (target != natural)
        reader.setScaledSize(target);
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // A decoder that ignored the scaled size still gives no more than asked.
    if (image.width() > target.width() || image.height() > target.height())
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                          : QImage::Format_RGB32);
    if (shape.isPlain())
        return image;
    return cutToShape(image, QSize(width, shape.height), shape.radius);
}

} // namespace tavik
