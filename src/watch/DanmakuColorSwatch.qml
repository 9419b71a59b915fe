import QtQuick
import Tavik.Danmaku

// One colour of the style popover: an 18 px disc; the selected one has a
// white ring in an accent halo, a hovered one a faint white ring.
Item {
    id: root
    property int rgb: 0xFFFFFF
    property bool selected: false
    signal tapped()

    implicitWidth: 18
    implicitHeight: 18

    Rectangle {
        anchors.centerIn: parent
        visible: root.selected
        width: 30
        height: 30
        radius: 15
        color: "#66FF585F"
    }
    Rectangle {
        anchors.centerIn: parent
        width: 25
        height: 25
        radius: 12.5
        color: "transparent"
        border.width: 2
        border.color: root.selected ? "white" : hover.hovered ? "#66FFFFFF" : "transparent"
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: DanmakuBarRules.colorOf(root.rgb)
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
