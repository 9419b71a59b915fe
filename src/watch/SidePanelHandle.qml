import QtQuick
import Tavik.Views
import Tavik.Watch

// The tab at the side panel's left edge that opens and closes it: 30 × 80,
// its left corners rounded, darker while hovered; the chevron points to
// where the panel would go.
Item {
    id: handle
    objectName: "watch-side-panel-handle"
    property bool panelOpen: false
    signal tapped()

    width: 30
    height: 80

    // Rounded on the left only: the right corners run under a plain box.
    Item {
        anchors.fill: parent
        clip: true
        Rectangle {
            width: parent.width + 10
            height: parent.height
            radius: 10
            color: hover.hovered ? "#FF141618" : "#F0202326"
            Behavior on color { ColorAnimation { duration: 160 } }
        }
    }
    Text {
        anchors.centerIn: parent
        text: handle.panelOpen ? PlayerGlyphs.chevronRight : PlayerGlyphs.chevronLeft
        font.family: IconFonts.material
        font.pixelSize: 22
        color: "#DDF1F1F1"
        textFormat: Text.PlainText
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        // Taken on press, so the player's tap layer underneath never sees it.
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: handle.tapped()
    }
}
