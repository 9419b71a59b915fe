#pragma once

#include "models/CatalogModels.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace tavik {

class CatalogService;

// The channels of the channel bar, in the service's order; a failure
// reaches the caller.
QCoro::Task<QList<Channel>> loadChannelList(CatalogService &catalog);

} // namespace tavik
