#pragma once

#include "shell/FilterQuery.h"

#include <QString>

namespace tavik {

// The filters a channel page opens: its channel with every value "default"
// but the one chosen.
inline constexpr int kQuickFilterAreas = 12;
inline constexpr int kQuickFilterTypes = 16;

enum class QuickFilterField { All, Sort, Area, Type };

FilterQuery channelFilterQuery(qint64 channelId, const QString &channelName, QuickFilterField field = QuickFilterField::All,
                               const QString &value = QString());

// The sort key of a "综合排序" link: "hits" for "热度最高", "addtime" for
// "最新上线", "gold" for "最好评", "weight" for any other label.
QString quickSortKey(const QString &label);

} // namespace tavik
