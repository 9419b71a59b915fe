import QtQuick

// The seek bar at the top of the control bar: the track with its buffered
// and played fills and, while hovered, the thumb. Its gestures come with the
// coalesced seeking; until then it only shows where playback is.
Item {
    id: bar
    property real playedFraction: 0
    property real bufferedFraction: 0
    property real durationMs: 1
    readonly property bool hovered: hover.hovered
    signal seekUpdate(real ms)
    signal seekEnd(real ms)

    implicitHeight: 16

    Item {
        id: lane
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 10

        Rectangle {
            id: track
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            height: bar.hovered ? 6 : 4
            radius: 1.5
            clip: true
            antialiasing: true
            color: Qt.rgba(1, 1, 1, 0.2)
            Behavior on height {
                NumberAnimation { duration: 100; easing.type: Easing.BezierSpline; easing.bezierCurve: [0, 0, 0.2, 1, 1, 1] }
            }
            SeekBarFill {
                fraction: bar.bufferedFraction
                color: Qt.rgba(1, 1, 1, 0.3)
            }
            SeekBarFill {
                objectName: "player-seek-played"
                fraction: bar.playedFraction
                color: "#FF585F"
            }
        }
        Rectangle {
            id: thumb
            width: 13
            height: 13
            radius: 6.5
            color: "white"
            x: Math.max(0, Math.min(track.width, track.width * bar.playedFraction)) - width / 2
            anchors.verticalCenter: parent.verticalCenter
            scale: bar.hovered ? 1 : 0
            Behavior on scale { NumberAnimation { duration: 200 } }
        }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    // The bar takes the pointer over its whole area.
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
    }
}
