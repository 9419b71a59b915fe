#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QtGlobal>

namespace tavik {

// How a picture is cut when it is decoded: to a box of `height` pixels at
// the decode width (scaled to cover it, centred, the rest cropped), with
// its corners rounded by `radius` pixels. The default keeps the picture's
// own shape and square corners.
struct PictureShape {
    int height = 0;
    qreal radius = 0;
    bool isPlain() const { return height <= 0; }
    bool operator==(const PictureShape &) const = default;
};

// The pixel budget of every picture decoded from outside input. Its bytes say
// nothing of its pixels: a hundred kilobytes can claim 5,600 × 5,600 pixels
// (125 MB decoded), or ten billion.
// - A picture is decoded for the box it fills, never larger than its own
//   size, and never to more than kMaxPicturePixels.
// - The decoder is told that size before it reads anything but the header.
// - A picture whose header gives no size, or claims more than kMaxSourcePixels,
//   is not decoded at all: some formats decode at full size before scaling,
//   and the decoder refuses to allocate more than kDecodeAllocationLimitMiB.
inline constexpr qint64 kMaxPicturePixels = 4096LL * 2048;
inline constexpr qint64 kMaxSourcePixels = 36'000'000;
inline constexpr int kDecodeAllocationLimitMiB = 160;

// A picture of at most this many pixels (1920 × 1080 and a little) decodes
// in a few milliseconds: one shown again from its kept bytes may be decoded
// on the main thread, so that no frame goes without it. Larger ones are
// always decoded on a worker thread.
inline constexpr qint64 kQuickDecodePixels = 2'100'000;

// The size the picture's header claims, read without decoding it; invalid
// when the bytes say none.
QSize pictureSourceSize(const QByteArray &bytes);

// The size a picture of `natural` size is decoded at for a box `width`
// pixels wide (shaped boxes: covering `width` × shape.height), within the
// budget; empty when the picture is over it.
QSize pictureDecodeSize(QSize natural, int width, PictureShape shape = {});

// Decodes `bytes` at `pictureDecodeSize` and cuts it to `shape`. A null image
// when the bytes do not decode or the picture is over budget. Safe on any
// thread; meant for worker threads.
QImage decodePicture(const QByteArray &bytes, int width, PictureShape shape = {});

} // namespace tavik
