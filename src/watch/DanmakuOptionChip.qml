import QtQuick
import Tavik.Views

// One chip of the frame-rate choice: accent with white text when selected,
// light otherwise and lighter while hovered.
Rectangle {
    id: root
    property string label: ""
    property bool selected: false
    signal tapped()

    implicitHeight: 26
    radius: 6
    color: root.selected ? Theme.accent : hover.hovered ? "#33FFFFFF" : "#1FFFFFFF"

    Text {
        anchors.centerIn: parent
        text: root.label
        color: root.selected ? "white" : "#DDFFFFFF"
        font.pixelSize: 12
        textFormat: Text.PlainText
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: root.tapped()
    }
}
