/*
 * Splits a count of seconds into clock parts and joins them as padded text.
 */
#include "playback/ui/PlaybackTimeText.h"

namespace tavik {

QString formatPlaybackTime(qint64 seconds)
{
    const qint64 total = std::max<qint64>(0, seconds);
    // 3725 gives 1, 2 and 5, so "01:02:05"; hours do not wrap at 24.
    const qint64 h = total / 3600;
    const qint64 m = (total % 3600) / 60;
    const qint64 s = total % 60;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (h == 0)
        return two(m) + QLatin1Char(':') + two(s);
    return two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
}

} // namespace tavik
