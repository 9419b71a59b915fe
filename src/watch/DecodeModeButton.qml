import QtQuick
import Tavik.Views

// One decoding mode of the grid: accent-filled when it is the one in force.
Rectangle {
    id: root
    property string label: ""
    property bool selected: false
    readonly property bool hovered: hover.hovered
    signal tapped()

    radius: 4
    color: root.selected ? (root.hovered ? "#FF6F75" : Theme.accent) : (root.hovered ? "#33FFFFFF" : "#1AFFFFFF")
    Behavior on color { ColorAnimation { duration: 100 } }

    Text {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: root.label
        elide: Text.ElideRight
        maximumLineCount: 1
        color: root.selected || root.hovered ? "white" : "#CCFFFFFF"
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
