import QtQuick
import Tavik.Shell
import Tavik.Views

// The content of the program's window: the main shell, and above it the
// routes of the root navigator (the watch page and every dialog), and over
// all of them the note of a failed settings save.
// The window clears itself to the theme's background (the start-up sets its
// colour), so the root fills nothing: a fill here would be drawn again under
// every page on every frame, a real cost while a video plays.
Rectangle {
    id: root
    objectName: "app-root"
    color: "transparent"

    Item {
        id: routes
        objectName: "root-navigator"
        anchors.fill: parent

        MainShell {
            anchors.fill: parent
        }
    }

    // Over the routes, so the watch page and dialogs do not hide it.
    SaveFailureToastView {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48
    }

    Component.onCompleted: RootNavigator.attach(routes)
}
