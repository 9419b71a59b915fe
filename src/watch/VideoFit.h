#pragma once

#include <QRectF>
#include <QSizeF>
#include <optional>

namespace tavik {

// Where the picture goes inside an area of `area`: a 1 x 1 box while there is
// nothing to show (no first frame yet, no texture, no rectangle or one of at
// most 2 px), else the video's rectangle scaled to fit, centred, aspect kept.
QRectF videoBox(bool firstFrameShown, std::optional<qint64> textureId, std::optional<QRectF> videoRect, QSizeF area);

} // namespace tavik
