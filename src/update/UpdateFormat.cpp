/*
 * Turns byte counts into display text, treating negative counts as 0 and leaving out the
 * percentage when no positive total is known.
 */
#include "UpdateFormat.h"

#include <algorithm>

namespace tavik {

QString formatMegabytes(qint64 bytes)
{
    const double mib = double(std::max<qint64>(bytes, 0)) / 1048576.0;
    const int decimals = mib >= 100 ? 0 : (mib >= 10 ? 1 : 2);
    return QString::number(mib, 'f', decimals) + QStringLiteral(" MB");
}

QString formatDownloadProgress(qint64 received, std::optional<qint64> total)
{
    const qint64 got = std::max<qint64>(received, 0);
    if (total && *total > 0) {
        // A total below what has arrived is raised to it: 12 bytes received of 10 shows 100%, not
        // 120%.
        const qint64 all = std::max(*total, got);
        const qint64 percent = got * 100 / all;
        return QStringLiteral("已下载 %1 / %2 (%3%)").arg(formatMegabytes(got), formatMegabytes(all)).arg(percent);
    }
    return QStringLiteral("已下载 ") + formatMegabytes(got);
}

} // namespace tavik
