import QtQuick
import Tavik.Views

// One preset length ("90s"): accent-filled when it is the length in force.
Rectangle {
    id: root
    property int seconds: 90
    property bool selected: false
    readonly property bool hovered: hover.hovered
    signal tapped()

    radius: 4
    color: root.selected ? (root.hovered ? "#FF6F75" : Theme.accent) : (root.hovered ? "#33FFFFFF" : "#1AFFFFFF")
    Behavior on color { ColorAnimation { duration: 100 } }

    Text {
        anchors.centerIn: parent
        text: root.seconds + "s"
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
