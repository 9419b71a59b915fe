#pragma once

#include "CatalogData.h"
#include "InsertionOrderedMap.h"
#include "SharedLoad.h"

#include <memory>

namespace tavik {

class CatalogService;

// Results of the home and channel loaders, and their loads still under way,
// shared by every loader of the run so that a page shown again appears at
// once and a page shown twice asks only once.
inline constexpr qsizetype kHomeCacheLimit = 8;
inline constexpr qsizetype kChannelCacheLimit = 24;

// "<facade identity>:<refresh tick>".
QString homeDashboardKey(const CatalogService *catalog, int refreshTick);
// "<facade identity>:<channel id>:<refresh tick>".
QString channelPageKey(const CatalogService *catalog, qint64 channelId, int refreshTick);

template <typename Data>
struct LoaderCaches {
    InsertionOrderedMap<Data> results;
    InsertionOrderedMap<std::shared_ptr<SharedLoad<Data>>> inFlight;

    // One entry at most leaves each map: the in-flight map first.
    void trim(qsizetype limit)
    {
        inFlight.trimOldestOver(limit);
        results.trimOldestOver(limit);
    }
    void forget(const QString &key)
    {
        inFlight.remove(key);
        results.remove(key);
    }
    void clear()
    {
        inFlight.clear();
        results.clear();
    }
};

using HomeCaches = LoaderCaches<HomeDashboardData>;
using ChannelCaches = LoaderCaches<ChannelPageData>;

HomeCaches &homeCaches();
ChannelCaches &channelCaches();

// Empties all four maps (tests start from a clean run).
void clearCatalogCaches();

} // namespace tavik
