import QtQuick
import Tavik.Watch

// The player, clipped to its box; made again for another title. The pane
// itself draws nothing: the player's video fills the box (black where there
// is no picture), and in the OpenGL path it is drawn beneath the whole scene,
// where anything the pane drew would cover it.
Item {
    id: pane
    objectName: "watch-player-pane"
    required property WatchPageController controller
    property bool covered: false
    readonly property QtObject player: loader.item

    clip: true

    Loader {
        id: loader
        anchors.fill: parent
        readonly property string key: pane.controller.playerKey
        // The key the current view was made for: the key's first change and
        // the loader's completion can both ask for the same view, and each
        // view holds a player of its own.
        property string builtKey
        property bool built: false

        function rebuild() {
            if (built && builtKey === key)
                return
            built = true
            builtKey = key
            source = ""
            setSource(Qt.resolvedUrl("PlayerView.qml"), {"controller": pane.controller})
        }
        onKeyChanged: rebuild()
        Component.onCompleted: rebuild()
        onLoaded: item.covered = Qt.binding(() => pane.covered)
    }
}
