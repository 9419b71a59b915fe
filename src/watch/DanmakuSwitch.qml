import QtQuick
import Tavik.Watch

// The danmaku on/off switch: its icon shows the current value, drawn a
// little smaller until the pointer is over it.
Item {
    id: root
    property bool switchedOn: true
    readonly property bool hovered: hover.hovered
    signal tapped()

    implicitWidth: 30
    implicitHeight: 30
    Accessible.name: "弹幕开关"
    Accessible.role: Accessible.Button

    PlayerSvgIcon {
        objectName: root.objectName + "-icon"
        anchors.centerIn: parent
        name: root.switchedOn ? "danmaku_switch_on" : "danmaku_switch_off"
        size: 26
        scale: root.hovered ? 1.0 : 0.9
        Behavior on scale {
            NumberAnimation { duration: 100 }
        }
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
