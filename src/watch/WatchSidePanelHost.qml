pragma ComponentBehavior: Bound

import QtQuick
import Tavik.Watch

// What the side-panel column holds: the panel at its full width while it
// shows, nothing (an empty box) while it is closed or in fullscreen.
Item {
    id: host
    objectName: "watch-side-panel-host"
    required property WatchPageController controller
    required property bool shown
    signal feedback()
    signal favorite()
    signal retry()

    width: shown ? 336 : 0
    height: shown ? parent.height : 0

    Repeater {
        model: host.shown ? 1 : 0
        delegate: WatchSidePanel {
            width: host.width
            height: host.height
            controller: host.controller
            onFeedback: host.feedback()
            onFavorite: host.favorite()
            onRetry: host.retry()
        }
    }
}
