#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <functional>

namespace tavik::test {

// For a look by eye: TAVIK_DANMAKU_SHOTS names a folder for the grabs.
inline void saveDanmakuShot(const QImage &shot, const QString &name)
{
    const QString dir = qEnvironmentVariable("TAVIK_DANMAKU_SHOTS");
    if (!dir.isEmpty())
        shot.save(dir + QStringLiteral("/") + name + QStringLiteral(".png"));
}

// How many pixels of `rect` pass `test`.
inline int countPixels(const QImage &image, const QRect &rect, const std::function<bool(QRgb)> &test)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            n += test(image.pixel(x, y)) ? 1 : 0;
    return n;
}

} // namespace tavik::test
