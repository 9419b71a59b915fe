import QtQuick
import Tavik.Shell

// The content of the program's window: the main shell, and above it the
// routes of the root navigator (the watch page and every dialog).
Rectangle {
    id: root
    objectName: "app-root"
    color: Theme.background

    Item {
        id: routes
        objectName: "root-navigator"
        anchors.fill: parent

        MainShell {
            anchors.fill: parent
        }
    }

    Component.onCompleted: RootNavigator.attach(routes)
}
