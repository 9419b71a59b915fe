#pragma once

#include <QString>
#include <QStringList>

namespace tavik::test {

// Pieces of stand-in scenarios for the catalogue pages.

// A list title with a poster.
inline QString listTitleJson(int id, const QString &name)
{
    return QStringLiteral("{\"vid\": %1, \"vname\": \"%2\", \"pic\": \"${HTTP_BASE}/img/poster/%1.jpg\"}")
        .arg(id)
        .arg(name);
}

// A banner; with `backdrop` it has a wide picture ("img"), else only a poster.
inline QString bannerTitleJson(int id, const QString &name, bool backdrop)
{
    return QStringLiteral("{\"vid\": %1, \"vname\": \"%2\", %3\"pic\": \"${HTTP_BASE}/img/poster/%1.jpg\","
                          " \"content\": \"简介%1\"}")
        .arg(id)
        .arg(name, backdrop ? QStringLiteral("\"img\": \"${HTTP_BASE}/img/banner/%1.jpg\", ").arg(id) : QString());
}

// A scenario step answering with `items` as the reply's list.
inline QString listStep(const QStringList &items)
{
    return QStringLiteral("{\"data\": {\"list\": [%1]}}").arg(items.join(QLatin1Char(',')));
}

// `count` titles from `firstId` on, named after their ids.
inline QStringList listTitles(int firstId, int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items.append(listTitleJson(firstId + i, QStringLiteral("片名%1").arg(firstId + i)));
    return items;
}

// A channel-options reply with `areas` areas ("地区1" …), two types and two years.
inline QString optionsStep(int channelId, int areas)
{
    QStringList names;
    for (int i = 1; i <= areas; ++i)
        names.append(QStringLiteral("\"地区%1\"").arg(i));
    return QStringLiteral("{\"data\": {\"id\": %1, \"name\": \"番剧\", \"areas\": [%2], \"types\": [\"冒险\", \"奇幻\"],"
                          " \"years\": [\"2024\", \"2023\"]}}")
        .arg(channelId)
        .arg(names.join(QLatin1Char(',')));
}

} // namespace tavik::test
