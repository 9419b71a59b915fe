import QtQuick
import Tavik.Shell
import Tavik.Views

// The main window's page: header bar, channel rail and the current page.
Rectangle {
    id: shell
    objectName: "main-shell"
    color: Theme.background
    readonly property alias mainShellState: mainState

    MainShellState {
        id: mainState
    }
    ShellLayout {
        anchors.fill: parent
        shell: mainState
    }
}
