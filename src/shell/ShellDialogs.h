#pragma once

#include "models/Announcement.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QQmlEngine;
class QJSEngine;
class QQuickItem;

namespace tavik {

class MainShellState;
class NavigatorRoute;

// Opens the settings dialog for `shell`: it starts at the shell's header
// opacity and drives the shell's setHeaderOpacity. A click beside it closes it.
NavigatorRoute *showSettingsDialog(MainShellState *shell);

// Shows the announcements (not empty) in a modal dialog that a click beside
// it does not close; `onClose` runs once when the viewer closes it.
NavigatorRoute *showAnnouncementDialog(QList<Announcement> announcements, std::function<void()> onClose);

// What the views call to open the shell's dialogs and to run the close flow.
class ShellDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static ShellDialogs *instance();
    static ShellDialogs *create(QQmlEngine *, QJSEngine *);

    // The header's "设置".
    Q_INVOKABLE void openSettings(tavik::MainShellState *shell);
    // The close caption button, with its own item as the context.
    Q_INVOKABLE void runCloseFlow(QQuickItem *context);

private:
    explicit ShellDialogs(QObject *parent = nullptr) : QObject(parent) {}
};

} // namespace tavik
