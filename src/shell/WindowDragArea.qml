import QtQuick
import Tavik.Shell

// An empty part of the header that stands in for the system title bar:
// press and move drags the window, a double click maximises or restores it.
// Its handlers only watch, so the pointer still reaches what lies below.
Item {
    id: area
    DragHandler {
        target: null
        onActiveChanged: if (active) WindowControls.startDrag()
    }
    TapHandler {
        onDoubleTapped: WindowControls.toggleMaximized()
    }
}
