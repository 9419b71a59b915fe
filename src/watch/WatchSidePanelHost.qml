import QtQuick
import Tavik.Watch

// What the side-panel column holds: the panel at its full width while it
// shows, nothing (an empty box) while it is closed or in fullscreen.
Item {
    id: host
    objectName: "watch-side-panel-host"
    required property WatchPageController controller
    required property bool shown

    width: shown ? 336 : 0
    height: shown ? parent.height : 0

    Rectangle {
        objectName: "watch-side-panel"
        anchors.fill: parent
        visible: host.shown
        color: "#2A2E31"
    }
}
