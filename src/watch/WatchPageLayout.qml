import QtQuick
import Tavik.Views
import Tavik.Watch

// The watch page's layout: the title bar over a row of the player and the
// side-panel column, and the handle that opens and closes the panel. In
// fullscreen the player is alone. The column widens and narrows over 240 ms;
// the panel in it has its full width at once and is revealed from the right.
Item {
    id: layout
    required property WatchPageController controller
    property bool covered: false
    readonly property bool fullscreen: controller.panel.fullscreen
    readonly property bool panelShown: controller.panel.panelOpen && !fullscreen
    readonly property real panelWidth: panelShown ? 336 : 0
    readonly property QtObject player: pane.player
    signal back()
    // The info row's actions and the detail's "重试".
    signal feedback()
    signal favorite()
    signal retry()

    // The title bar exists only outside fullscreen: its window buttons read
    // the window's state anew each time it comes back.
    Loader {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        active: !layout.fullscreen
        height: active ? 64 : 0
        sourceComponent: titleBarComponent
    }
    // The title bar sees this file's ids; the 6.4 lint cannot tell.
    // qmllint disable unqualified
    Component {
        id: titleBarComponent
        WatchTitleBarHost {
            controller: layout.controller
            panelShown: layout.panelShown
            onBack: layout.back()
        }
    }
    // qmllint enable unqualified
    Item {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom

        WatchPlayerPane {
            id: pane
            anchors.left: parent.left
            anchors.right: column.left
            height: parent.height
            controller: layout.controller
            covered: layout.covered
        }
        Rectangle {
            id: column
            objectName: "watch-side-column"
            anchors.right: parent.right
            height: parent.height
            width: layout.panelWidth
            color: Theme.background
            clip: true
            Behavior on width {
                NumberAnimation { duration: WatchEasing.panelDuration; easing.type: Easing.BezierSpline; easing.bezierCurve: WatchEasing.panelCurve }
            }
            WatchSidePanelHost {
                anchors.right: parent.right
                controller: layout.controller
                shown: layout.panelShown
                onFeedback: layout.feedback()
                onFavorite: layout.favorite()
                onRetry: layout.retry()
            }
        }
    }
    // It jumps to its place at once; only the column moves.
    SidePanelHandle {
        visible: !layout.fullscreen
        x: layout.width - layout.panelWidth - width
        y: (layout.height - (layout.panelShown ? 64 : 0) - height) / 2 + (layout.panelShown ? 64 : 0)
        panelOpen: layout.controller.panel.panelOpen
        onTapped: layout.controller.toggleSidePanel()
    }
}
