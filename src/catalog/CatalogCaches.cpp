/*
 * Builds the string keys of the catalogue caches and owns the two process-wide cache sets, one for
 * home and one for channels. Both are function-local statics, created on first use and shared by
 * every caller.
 */
#include "CatalogCaches.h"

namespace tavik {

namespace {
// Only equality of keys matters; the facade's address tells live facades apart.
QString identityOf(const CatalogService *catalog)
{
    return QString::number(reinterpret_cast<quintptr>(catalog));
}
} // namespace

QString homeDashboardKey(const CatalogService *catalog, int refreshTick)
{
    return identityOf(catalog) + QLatin1Char(':') + QString::number(refreshTick);
}

QString channelPageKey(const CatalogService *catalog, qint64 channelId, int refreshTick)
{
    // The separators keep neighbouring numbers apart: channel 1 with tick 23 ends in "1:23",
    // channel 12 with tick 3 in "12:3".
    return identityOf(catalog) + QLatin1Char(':') + QString::number(channelId) + QLatin1Char(':')
           + QString::number(refreshTick);
}

HomeCaches &homeCaches()
{
    static HomeCaches caches;
    return caches;
}

ChannelCaches &channelCaches()
{
    static ChannelCaches caches;
    return caches;
}

void clearCatalogCaches()
{
    homeCaches().clear();
    channelCaches().clear();
}

} // namespace tavik
