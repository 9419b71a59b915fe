/*
 * Builds the query with which the filter page opens from a channel page's quick filters. A single
 * field is set from the clicked link and the others keep FilterQuery's defaults.
 */
#include "ChannelFilterLinks.h"

namespace tavik {

FilterQuery channelFilterQuery(qint64 channelId, const QString &channelName, QuickFilterField field,
                               const QString &value)
{
    FilterQuery query;
    // Narrowed from 64 bits, so the id must fit an int.
    query.channelId = int(channelId);
    query.channelName = channelName;
    switch (field) {
    // The value is ignored here.
    case QuickFilterField::All:
        break;
    case QuickFilterField::Sort:
        query.sort = value;
        break;
    case QuickFilterField::Area:
        query.area = value;
        break;
    case QuickFilterField::Type:
        query.type = value;
        break;
    }
    return query;
}

QString quickSortKey(const QString &label)
{
    if (label == QStringLiteral("热度最高"))
        return QStringLiteral("hits");
    if (label == QStringLiteral("最新上线"))
        return QStringLiteral("addtime");
    if (label == QStringLiteral("最好评"))
        return QStringLiteral("gold");
    return QStringLiteral("weight");
}

} // namespace tavik
