import QtQuick
import Tavik.Watch

// The player on black, clipped to its box; made again for another title.
Rectangle {
    id: pane
    objectName: "watch-player-pane"
    required property WatchPageController controller
    property bool covered: false
    readonly property QtObject player: loader.item

    color: "black"
    clip: true

    Loader {
        id: loader
        anchors.fill: parent
        readonly property string key: pane.controller.playerKey

        function rebuild() {
            source = ""
            setSource(Qt.resolvedUrl("PlayerView.qml"), {"controller": pane.controller})
        }
        onKeyChanged: rebuild()
        Component.onCompleted: rebuild()
        onLoaded: item.covered = Qt.binding(() => pane.covered)
    }
}
