/*
 * Hands the catalog's own channel request to the caller unchanged.
 */
#include "ChannelList.h"

#include "services/CatalogService.h"

namespace tavik {

QCoro::Task<QList<Channel>> loadChannelList(CatalogService &catalog)
{
    return catalog.fetchChannels();
}

} // namespace tavik
