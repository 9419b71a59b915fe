#pragma once

#include "models/CatalogModels.h"

#include <QString>
#include <QStringList>

namespace tavik {

// The side panel's display rules, pure over their inputs.

// Cells are 46 px wide with 10 px between columns: max(1, ⌊(width + 10) / 56⌋).
int episodeGridColumns(double availableWidth);
// An episode cell's VIP mark: only on a paid title, from the tenth episode of
// the line's own order on (a name listed twice counts at its last place).
bool episodeHasVipMark(const QStringList &lineParts, const QString &name, bool paidTitle);
// 8.0 gives "8", 8.5 gives "8.5".
QString scoreText(double score);
// Year, area and type, each when not blank, joined by " · ".
QString videoTagText(const VideoInfo &video);
// Remark, year and area joined by " · ", empty ones included.
QString introMetaText(const VideoInfo &video);
// A comment's creation time as "yyyy-MM-dd HH:mm" local time: an integer of
// 10,000,000,000 or more is milliseconds, a smaller one seconds since 1970
// (UTC); otherwise an ISO-8601 date and time. A text that reads as neither is
// shown trimmed as it is; a blank one gives "".
QString commentTimeText(const QString &created);

} // namespace tavik
