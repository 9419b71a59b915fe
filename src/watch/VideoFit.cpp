/*
 * Fits the video into an area by the tighter of its two scales and centres it.
 */
#include "VideoFit.h"

#include <algorithm>

namespace tavik {

QRectF videoBox(bool firstFrameShown, std::optional<qint64> textureId, std::optional<QRectF> videoRect, QSizeF area)
{
    const bool nothing = !firstFrameShown || !textureId || !videoRect || videoRect->width() <= 2
                         || videoRect->height() <= 2 || area.width() <= 0 || area.height() <= 0;
    if (nothing)
        return QRectF((area.width() - 1) / 2, (area.height() - 1) / 2, 1, 1);
    // For 1920 x 1080 in 1000 x 1000 the width decides: 0.52 against 0.93, giving 1000 x 562.5 at
    // y 218.75.
    const qreal scale = std::min(area.width() / videoRect->width(), area.height() / videoRect->height());
    const QSizeF fitted(videoRect->width() * scale, videoRect->height() * scale);
    return QRectF(QPointF((area.width() - fitted.width()) / 2, (area.height() - fitted.height()) / 2), fitted);
}

} // namespace tavik
