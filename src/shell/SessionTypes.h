#pragma once

#include "AccountModels.h"

#include <QtQml/qqml.h>

namespace tavik {

// Lets views read a session's fields (the header's user area, the mine pages).
struct UserSessionForeign {
    Q_GADGET
    QML_FOREIGN(tavik::UserSession)
    QML_VALUE_TYPE(userSession)
};

} // namespace tavik
