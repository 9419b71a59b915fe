/*
 * Shows the purchase dialog as a route, hands the session and callbacks to the state object found
 * inside it, then suspends until the route closes. The callbacks are installed before the state is
 * set up, because setting up starts the plan load.
 */
#include "VipPurchaseScreen.h"

#include "VipPurchaseDialogState.h"
#include "views/RootNavigator.h"

#include <QPointer>
#include <QUrl>
#include <qcoro/qcorosignal.h>

namespace tavik {

namespace {
const QUrl kVipDialogUrl(QStringLiteral("qrc:/qt/qml/Tavik/Account/VipPurchaseDialog.qml"));
} // namespace

QCoro::Task<> showVipPurchaseDialog(QObject *, SessionPtr session, SessionCallback onSession)
{
    NavigatorRoute *route = RootNavigator::instance()->showDialog(kVipDialogUrl, {}, true);
    auto *state = route && route->item() ? route->item()->findChild<VipPurchaseDialogState *>() : nullptr;
    if (!state) {
        if (route)
            route->close();
        co_return;
    }
    state->setSession(std::move(session));
    state->setOnSession(std::move(onSession));
    QPointer<NavigatorRoute> open(route);
    // The closer holds a guarded pointer, so calling it after the route is destroyed does nothing.
    state->setCloser([open] {
        if (open)
            open->close();
    });
    QPointer<VipPurchaseDialogState> dialog(state);
    QObject::connect(route, &NavigatorRoute::closed, route, [dialog] {
        // However the dialog went, its polling stops with it.
        if (dialog)
            dialog->tearDown();
    });
    state->setUp();
    auto closedTask = qCoro(route, &NavigatorRoute::closed);
    co_await closedTask;
}

} // namespace tavik
