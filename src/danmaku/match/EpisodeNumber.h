#pragma once

#include <QString>
#include <optional>

namespace tavik {

// The episode number a label names ("第12集", "EP05", "S02E07", "12", "进击的巨人
// 25"), or none. Numbering starts at 1: a label that names episode 0 names
// none.
std::optional<int> episodeNumberOf(const QString &text);

// Chinese numerals up to the thousands ("十二" 12, "一百零五" 105, "两千" 2000);
// other characters are ignored.
qint64 parseChineseNumber(const QString &text);

} // namespace tavik
