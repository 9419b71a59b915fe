import QtQuick
import Tavik.Watch

// A part of the title bar that moves the window: press and move drags it,
// a double click maximises or restores it. The handlers only watch, so the
// pointer still reaches what lies below.
Item {
    id: area
    required property WatchWindowActions windowActions

    DragHandler {
        target: null
        onActiveChanged: if (active) area.windowActions.startDrag()
    }
    TapHandler {
        onDoubleTapped: area.windowActions.toggleMaximized()
    }
}
