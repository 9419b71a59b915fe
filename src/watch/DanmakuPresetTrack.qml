pragma ComponentBehavior: Bound

import QtQuick
import Tavik.Views
import Tavik.Danmaku

// The track of a preset slider: one dot per preset, evenly spaced, filled
// in the accent colour up to the selected one, where the white thumb sits.
// A tap or a drag picks the nearest dot; only a different one is reported.
Item {
    id: track
    property int count: 0
    property int selectedIndex: 0
    readonly property real step: count > 1 ? width / (count - 1) : 0
    signal picked(int index)

    function pickAt(x: real) {
        const index = DanmakuBarRules.trackIndexAt(x, track.width, track.count)
        if (index !== track.selectedIndex)
            track.picked(index)
    }

    implicitHeight: 20

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        height: 3
        radius: 1.5
        color: "#33FFFFFF"
    }
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: track.selectedIndex * track.step
        height: 3
        radius: 1.5
        color: Theme.accent
    }
    Repeater {
        model: track.count
        delegate: Rectangle {
            required property int index
            x: index * track.step - width / 2
            anchors.verticalCenter: parent.verticalCenter
            width: 5
            height: 5
            radius: 2.5
            color: index <= track.selectedIndex ? Theme.accent : "#66FFFFFF"
        }
    }
    Rectangle {
        objectName: track.objectName + "-thumb"
        x: track.selectedIndex * track.step - width / 2
        anchors.verticalCenter: parent.verticalCenter
        width: 12
        height: 12
        radius: 6
        color: "white"
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        anchors.topMargin: -4
        anchors.bottomMargin: -4
        cursorShape: Qt.PointingHandCursor
        preventStealing: true
        onPressed: mouse => track.pickAt(mouse.x)
        onPositionChanged: mouse => {
            if (pointer.pressed)
                track.pickAt(mouse.x)
        }
    }
}
