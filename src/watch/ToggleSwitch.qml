import QtQuick
import Tavik.Watch
import Tavik.Views

// A small on/off switch: accent with the knob at the right when on, grey
// with it at the left when off. A tap asks for the other value; the switch
// itself shows only what it is given.
Item {
    id: root
    property bool value: false
    readonly property bool hovered: hover.hovered
    signal toggled(bool on)

    implicitWidth: 32
    implicitHeight: 18

    Rectangle {
        id: track
        anchors.fill: parent
        radius: height / 2
        color: root.value ? (root.hovered ? "#FF6F75" : Theme.accent) : (root.hovered ? "#66FFFFFF" : "#4DFFFFFF")
        Behavior on color {
            ColorAnimation { duration: 180; easing.type: Easing.BezierSpline; easing.bezierCurve: WatchEasing.easeOutCurve }
        }
        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            y: 2
            x: root.value ? parent.width - width - 2 : 2
            color: "white"
            Behavior on x {
                NumberAnimation { duration: 180; easing.type: Easing.BezierSpline; easing.bezierCurve: WatchEasing.easeOutCurve }
            }
        }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: root.toggled(!root.value)
    }
}
