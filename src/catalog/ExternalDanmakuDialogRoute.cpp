/*
 * Opens the outside-comment dialog on the root navigator and ties its state's life to the dialog's
 * item. A close requested by the state closes the route, and a closed route closes the state.
 */
#include "ExternalDanmakuDialogRoute.h"

#include "views/RootNavigator.h"
#include "danmaku/ExternalDanmakuDialogState.h"

#include <QQmlEngine>
#include <QUrl>

namespace tavik {

namespace {

const QUrl kExternalDanmakuDialogUrl(QStringLiteral("qrc:/qt/qml/Tavik/Catalog/ExternalDanmakuDialog.qml"));

void openExternalDanmakuDialog(ExternalDanmakuDialogSeed seed)
{
    auto *state = new ExternalDanmakuDialogState(std::move(seed));
    // Keeps the QML engine from deleting the state, whose lifetime is settled here.
    QQmlEngine::setObjectOwnership(state, QQmlEngine::CppOwnership);
    NavigatorRoute *route = RootNavigator::instance()->showDialog(
        kExternalDanmakuDialogUrl, {{QStringLiteral("dialogState"), QVariant::fromValue(state)}}, true);
    if (!route) {
        delete state;
        return;
    }
    // Gone with the dialog's item; a reply that comes later finds no state.
    state->setParent(route->item());
    QObject::connect(state, &ExternalDanmakuDialogState::closeRequested, route, [route] { route->close(); });
    QObject::connect(route, &NavigatorRoute::closed, state, [state] { state->close(); });
    if (QQuickItem *item = route->item())
        item->forceActiveFocus();
    // Comes last, so that a close requested during set-up already reaches the route.
    state->setUp();
}

} // namespace

void installExternalDanmakuDialog()
{
    if (!registeredExternalDanmakuDialogOpener())
        setExternalDanmakuDialogOpener(openExternalDanmakuDialog);
}

} // namespace tavik
