import QtQuick
import Tavik.Views

// The seek bar at the top of the control bar: the track with its buffered
// and played fills and, while hovered, the thumb. A tap seeks at once; a drag
// seeks as it goes (the player coalesces) and once more at its release. The
// chosen place stays shown 1.2 s after the gesture, while the player catches up.
Item {
    id: bar
    property real playedFraction: 0
    property real bufferedFraction: 0
    property real durationMs: 1
    readonly property bool hovered: hover.hovered
    // The place shown while the viewer taps or drags; negative: none.
    property real previewFraction: -1
    readonly property real shownFraction: previewFraction >= 0 ? previewFraction : playedFraction
    signal seekUpdate(real ms)
    signal seekEnd(real ms)

    function fractionAt(x) {
        const width = track.width > 0 ? track.width : 1
        return Math.max(0, Math.min(1, x / width))
    }
    function tapDown(x) {
        previewClear.stop()
        previewFraction = fractionAt(x)
        seekUpdate(durationMs * previewFraction)
    }
    function dragStart(x) {
        previewClear.stop()
        previewFraction = fractionAt(x)
    }
    function dragEnd() {
        seekEnd(durationMs * (previewFraction >= 0 ? previewFraction : playedFraction))
        previewClear.restart()
    }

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
                fraction: bar.shownFraction
                color: Theme.accent
            }
        }
        Rectangle {
            id: thumb
            width: 13
            height: 13
            radius: 6.5
            color: "white"
            x: Math.max(0, Math.min(track.width, track.width * bar.shownFraction)) - width / 2
            anchors.verticalCenter: parent.verticalCenter
            scale: bar.hovered ? 1 : 0
            Behavior on scale { NumberAnimation { duration: 200 } }
        }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    Timer {
        id: previewClear
        interval: 1200
        onTriggered: bar.previewFraction = -1
    }
    // The bar takes the pointer over its whole area. A press is a tap down;
    // moving past the drag distance turns it into a horizontal drag.
    MouseArea {
        id: pointer
        objectName: "player-seek-area"
        anchors.fill: parent
        preventStealing: true
        cursorShape: Qt.PointingHandCursor
        property real pressX: 0
        property bool dragging: false
        onPressed: mouse => {
            pressX = mouse.x
            dragging = false
            bar.tapDown(mouse.x)
        }
        onPositionChanged: mouse => {
            if (!pressed)
                return
            if (!dragging) {
                if (Math.abs(mouse.x - pressX) < Application.styleHints.startDragDistance)
                    return
                dragging = true
                bar.dragStart(mouse.x)
            }
            bar.tapDown(mouse.x)
        }
        onReleased: {
            if (dragging)
                bar.dragEnd()
            else
                previewClear.restart()
            dragging = false
        }
        onCanceled: {
            dragging = false
            previewClear.restart()
        }
    }
}
