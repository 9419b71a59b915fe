/*
 * Turns a close request into hiding the window or exiting the program. runCloseFlow() stops if an
 * exit has begun, then carries out a confirmed stored action or awaits the dialog's answer,
 * optionally saving it first. Its outside effects go through the services struct, which the
 * coroutine holds by value so the functions stay valid across suspensions. The default wiring
 * connects that struct to the singletons and to the dialog code here.
 */
#include "CloseFlow.h"

#include "views/RootNavigator.h"
#include "ShellServices.h"
#include "platform/WindowHost.h"
#include "startup/AppExit.h"

#include <QPointer>
#include <QQuickItem>
#include <qcoro/qcorosignal.h>

namespace tavik {

namespace {
const QUrl kCloseActionDialogUrl(QStringLiteral("qrc:/qt/qml/Tavik/Shell/CloseActionDialog.qml"));

QCoro::Task<std::optional<CloseActionResult>> askWithDialog(QQuickItem *context)
{
    if (!context)
        co_return std::nullopt;
    QPointer<NavigatorRoute> route =
        RootNavigator::instance()->showDialog(kCloseActionDialogUrl, {}, /*barrierDismissible=*/true);
    // No route means no dialog was opened and there is no closed signal to wait for; the caller
    // sees a cancel.
    if (!route)
        co_return std::nullopt;
    auto closedTask = qCoro(route.data(), &NavigatorRoute::closed);
    const QVariant result = co_await closedTask;
    const QVariantMap answer = result.toMap();
    // A result that is not a map converts to an empty one, so a dialog closed without an answer
    // counts as cancelled.
    if (answer.isEmpty())
        co_return std::nullopt;
    co_return CloseActionResult{answer.value(QStringLiteral("action")).toString(),
                                answer.value(QStringLiteral("remember")).toBool()};
}

// The lambdas look up their singletons when called, so building this struct does not touch them.
CloseFlowServices makeDefaultServices()
{
    CloseFlowServices s;
    s.isExiting = [] { return AppExit::instance().exitStarted(); };
    s.loadCloseAction = [] { return SettingsStore::instance().loadCloseAction(); };
    s.saveCloseAction = [](QString action) { return SettingsStore::instance().saveCloseAction(std::move(action)); };
    s.askCloseAction = askWithDialog;
    s.hideWindow = hideWindowToTray;
    s.exitApplication = [] { AppExit::instance().exitApplication(); };
    return s;
}

// Only the exact text "minimize" hides the window; any other action, an empty one included, exits.
void carryOut(const QString &action, const CloseFlowServices &services)
{
    if (action == QLatin1String("minimize"))
        services.hideWindow();
    else
        services.exitApplication();
}
} // namespace

CloseFlowServices &CloseFlowServices::current()
{
    static CloseFlowServices services = makeDefaultServices();
    return services;
}

void hideWindowToTray()
{
    platform::WindowHost *window = ShellServices::current().window;
    if (!window)
        return;
    if (AppExit::instance().hasTray())
        window->hide();
    else
        window->minimize();
}

QCoro::Task<> runCloseFlow(QQuickItem *context, CloseFlowServices services)
{
    if (services.isExiting())
        co_return;
    QPointer<QQuickItem> mounted(context);
    auto loadCloseActionTask = services.loadCloseAction();
    const CloseActionChoice stored = co_await loadCloseActionTask;
    // Tested before the context: a confirmed choice needs no dialog, so it works even with a null
    // or destroyed item.
    if (stored.confirmed) {
        carryOut(stored.action, services);
        co_return;
    }
    // The item may have been destroyed during the load, and the dialog needs it as context.
    if (!mounted)
        co_return;
    auto askCloseActionTask = services.askCloseAction(mounted);
    const std::optional<CloseActionResult> answer = co_await askCloseActionTask;
    if (!answer)
        co_return;
    // The exit waits for the settings chain, so a remembered choice reaches
    // the file even when the answer is to leave.
    if (answer->remember)
        saveInBackground(services.saveCloseAction(answer->action));
    carryOut(answer->action, services);
}

} // namespace tavik
