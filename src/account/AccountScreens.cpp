#include "AccountScreens.h"

#include "LoginApi.h"
#include "LoginDialogState.h"
#include "SessionActions.h"
#include "catalog/WatchNavigation.h"
#include "views/RootNavigator.h"
#include "shell/ShellServices.h"

#include <QPointer>
#include <QUrl>

namespace tavik {

namespace {

const QUrl kLoginDialogUrl(QStringLiteral("qrc:/qt/qml/Tavik/Account/LoginDialog.qml"));

void openLoginDialog(QObject *, SessionCallback onSession, std::function<void()> onClosed)
{
    // Every dialog goes on the root navigator, whoever asks for it; a click
    // on the dimmed screen beside it closes it.
    NavigatorRoute *route = RootNavigator::instance()->showDialog(kLoginDialogUrl, {}, true);
    LoginDialogState *state = route && route->item() ? route->item()->findChild<LoginDialogState *>() : nullptr;
    if (!state) {
        if (route)
            route->close();
        onClosed();
        return;
    }
    state->setOnSession(std::move(onSession));
    QPointer<NavigatorRoute> open(route);
    state->setCloser([open] {
        if (open)
            open->close();
    });
    QPointer<LoginDialogState> dialog(state);
    QObject::connect(route, &NavigatorRoute::closed, route, [dialog, onClosed = std::move(onClosed)] {
        // However the dialog went: nothing of it answers any more.
        if (dialog)
            dialog->tearDown();
        onClosed();
    });
}

} // namespace

void installLoginDialog()
{
    setLoginDialogOpener(openLoginDialog);
}

void installAccountScreens()
{
    installLoginDialog();
    // The history rows and the mine page's cards open titles before any
    // catalogue view may have asked for the watch page.
    installWatchPageRoute();
    ShellServices::current().refreshUserOnStart = [](MainShellState &shell) {
        return refreshUserOnStart(shell, accountAuth());
    };
}

} // namespace tavik
