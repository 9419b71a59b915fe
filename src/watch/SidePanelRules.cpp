/*
 * Pure functions that turn widths, scores, titles and times into what the side panel shows. Input
 * that can't be formatted gets a fallback instead of an error.
 */
#include "SidePanelRules.h"

#include "models/DisplayFormat.h"

#include <cmath>

namespace tavik {

namespace {
constexpr double kCellWidth = 46;
constexpr double kColumnGap = 10;
// Positions from this one on (0-based) are the paid episodes of a paid title.
constexpr qsizetype kLastFreeEpisode = 8;
// Ten billion seconds reach the year 2286, ten billion milliseconds only April 1970, so
// present-day times in either unit fall on different sides.
constexpr qint64 kMillisecondsFrom = 10'000'000'000LL;
} // namespace

int episodeGridColumns(double availableWidth)
{
    if (!std::isfinite(availableWidth))
        return 1;
    // A row of n cells has n - 1 gaps, so one gap is added before dividing: 270 px gives 280 / 56
    // = 5 columns.
    return std::max(1, int(std::floor((availableWidth + kColumnGap) / (kCellWidth + kColumnGap))));
}

bool episodeHasVipMark(const QStringList &lineParts, const QString &name, bool paidTitle)
{
    // A name that is not in the line gives -1 and so no mark.
    return paidTitle && lineParts.lastIndexOf(name) > kLastFreeEpisode;
}

QString scoreText(double score)
{
    if (!std::isfinite(score))
        return QStringLiteral("0");
    // The bound keeps the conversion to qint64 in range. A score such as 8.04 is not whole and
    // gives "8.0".
    if (score == std::floor(score) && std::abs(score) < 1e15)
        return QString::number(qint64(score));
    return QString::number(score, 'f', 1);
}

QString videoTagText(const VideoInfo &video)
{
    QStringList tags;
    for (const QString *text : {&video.year, &video.area, &video.type}) {
        const QString trimmed = text->trimmed();
        if (!trimmed.isEmpty())
            tags.append(trimmed);
    }
    return tags.join(QStringLiteral(" · "));
}

QString introMetaText(const VideoInfo &video)
{
    return QStringList{video.remark, video.year, video.area}.join(QStringLiteral(" · "));
}

QString commentTimeText(const QString &created)
{
    const QString text = created.trimmed();
    if (text.isEmpty())
        return QString();
    QDateTime instant;
    bool isInteger = false;
    const qint64 value = text.toLongLong(&isInteger);
    // Integers are tried first, so "20240101" counts as seconds in 1970, not as a date.
    if (isInteger) {
        instant = QDateTime::fromMSecsSinceEpoch(value >= kMillisecondsFrom ? value : value * 1000, Qt::UTC);
    } else if (const std::optional<QDateTime> parsed = parseIsoDateTime(text)) {
        instant = *parsed;
    }
    if (!instant.isValid())
        return text;
    return instant.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace tavik
