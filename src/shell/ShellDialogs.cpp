/*
 * Opens the shell's dialogs through RootNavigator and starts the close flow, as free functions and
 * as a QML singleton that forwards to them. The announcement dialog is shown first and gets its
 * data afterwards, through the AnnouncementDialogState its root item exposes.
 */
#include "ShellDialogs.h"

#include "AnnouncementDialogState.h"
#include "CloseFlow.h"
#include "MainShellState.h"
#include "views/RootNavigator.h"
#include "ShellServices.h"

#include <QQmlEngine>
#include <QQuickItem>

namespace tavik {

namespace {
const QUrl kSettingsDialogUrl(QStringLiteral("qrc:/qt/qml/Tavik/Shell/SettingsDialog.qml"));
const QUrl kAnnouncementDialogUrl(QStringLiteral("qrc:/qt/qml/Tavik/Shell/AnnouncementDialog.qml"));
} // namespace

NavigatorRoute *showSettingsDialog(MainShellState *shell)
{
    QVariantMap properties;
    properties.insert(QStringLiteral("shell"), QVariant::fromValue(shell));
    return RootNavigator::instance()->showDialog(kSettingsDialogUrl, properties, /*barrierDismissible=*/true);
}

NavigatorRoute *showAnnouncementDialog(QList<Announcement> announcements, std::function<void()> onClose)
{
    NavigatorRoute *route = RootNavigator::instance()->showDialog(kAnnouncementDialogUrl, {}, false);
    if (!route || !route->item())
        return route;
    // Found by property name, so the compiler does not notice a rename in the QML; a missing
    // property or another type gives null.
    auto *state = route->item()->property("dialogState").value<AnnouncementDialogState *>();
    if (state)
        state->setAnnouncements(std::move(announcements), std::move(onClose));
    return route;
}

ShellDialogs *ShellDialogs::instance()
{
    static ShellDialogs *dialogs = new ShellDialogs;
    return dialogs;
}

ShellDialogs *ShellDialogs::create(QQmlEngine *, QJSEngine *)
{
    ShellDialogs *dialogs = instance();
    // The static object outlives the QML engine, which would otherwise take ownership and delete
    // it.
    QQmlEngine::setObjectOwnership(dialogs, QQmlEngine::CppOwnership);
    return dialogs;
}

void ShellDialogs::openSettings(MainShellState *shell) { showSettingsDialog(shell); }

// The qualifier picks the free function; the bare name would mean this member.
void ShellDialogs::runCloseFlow(QQuickItem *context) { startDetached(tavik::runCloseFlow(context)); }

} // namespace tavik
