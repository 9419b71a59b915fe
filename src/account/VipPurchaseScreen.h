#pragma once

#include "services/LoginDialogHook.h"

#include <qcoro/qcorotask.h>

class QObject;

namespace tavik {

// Opens the VIP purchase dialog for `session` on the root navigator (a click
// beside it closes it) and completes when it closes. After a payment the
// refreshed session goes to `onSession`.
QCoro::Task<> showVipPurchaseDialog(QObject *context, SessionPtr session, SessionCallback onSession);

} // namespace tavik
