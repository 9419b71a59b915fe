#pragma once

#include "models/AccountModels.h"
#include "models/CatalogModels.h"

#include <QtQml/qqml.h>

namespace tavik {

// Lets the account views read history and favourite rows and VIP records.
struct HistoryItemForeign {
    Q_GADGET
    QML_FOREIGN(tavik::HistoryItem)
    QML_VALUE_TYPE(historyItem)
};

struct VipRecordForeign {
    Q_GADGET
    QML_FOREIGN(tavik::VipRecord)
    QML_VALUE_TYPE(vipRecord)
};

} // namespace tavik
