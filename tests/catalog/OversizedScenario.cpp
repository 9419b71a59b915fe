/*
 * Writes the reply's JSON by hand, one title after another, so a list can have any length and an
 * oversized first entry.
 */
#include "OversizedScenario.h"

namespace tavik::test {

QString oversizedListScenario(int count, int titleBytes, int summaryChars)
{
    QString items;
    items.reserve(count * 48 + titleBytes + summaryChars);
    for (int id = 1; id <= count; ++id) {
        if (id > 1)
            items += QLatin1Char(',');
        // 't' is one byte in UTF-8, so titleBytes counts bytes and characters alike.
        const QString name = id == 1 && titleBytes > 0 ? QString(titleBytes, QLatin1Char('t'))
                                                       : QStringLiteral("标题%1").arg(id);
        items += QStringLiteral("{\"id\":%1,\"name\":\"%2\"").arg(id).arg(name);
        // U+8BF4 takes three UTF-8 bytes: 10 characters give 30.
        if (id == 1 && summaryChars > 0)
            items += QStringLiteral(",\"content\":\"%1\"").arg(QString(summaryChars, QChar(0x8BF4)));
        items += QLatin1Char('}');
    }
    return QStringLiteral("{\"catalog.get_video_list\": [{\"data\": [%1]}]}").arg(items);
}

} // namespace tavik::test
