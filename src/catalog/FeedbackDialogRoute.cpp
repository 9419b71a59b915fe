/*
 * Shows the feedback dialog on the root navigator and takes over the state passed to the opener:
 * it is deleted at once when no route comes back, and otherwise goes with the route. A close
 * requested by the state closes the route, whose closing disposes the state.
 */
#include "FeedbackDialogRoute.h"

#include "views/RootNavigator.h"
#include "watch/WatchPageActions.h"

#include <QQmlEngine>
#include <QUrl>

namespace tavik {

namespace {

const QUrl kFeedbackDialogUrl(QStringLiteral("qrc:/qt/qml/Tavik/Catalog/FeedbackDialog.qml"));

void openFeedbackDialog(FeedbackDialogState *state)
{
    // Keeps the QML engine from deleting the state.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    NavigatorRoute *route =
        RootNavigator::instance()->showDialog(kFeedbackDialogUrl, {{QStringLiteral("dialogState"), QVariant::fromValue(state)}});
    if (!route) {
        delete state;
        return;
    }
    // The state goes with the route; a send still in flight then changes nothing.
    state->setParent(route);
    QObject::connect(state, &FeedbackDialogState::closeRequested, route, [route] { route->close(); });
    QObject::connect(route, &NavigatorRoute::closed, state, [state] { state->dispose(); });
}

} // namespace

void installFeedbackDialog()
{
    if (!hasFeedbackDialogOpener())
        setFeedbackDialogOpener(openFeedbackDialog);
}

} // namespace tavik
