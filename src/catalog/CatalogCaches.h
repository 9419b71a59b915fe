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

// An abandoned load leaves the in-flight map at once, so that the next page
// of its key asks again instead of waiting for requests that were dropped.
template <typename Data>
void forgetWhenAbandoned(LoaderCaches<Data> &caches, const QString &key, const std::shared_ptr<SharedLoad<Data>> &load)
{
    load->setOnAbandoned([&caches, key, weak = std::weak_ptr(load)] {
        if (const auto entry = caches.inFlight.value(key); entry && *entry == weak.lock())
            caches.inFlight.remove(key);
    });
}

using HomeCaches = LoaderCaches<HomeDashboardData>;
using ChannelCaches = LoaderCaches<ChannelPageData>;

HomeCaches &homeCaches();
ChannelCaches &channelCaches();

// Empties all four maps (tests start from a clean run).
void clearCatalogCaches();

} // namespace tavik
