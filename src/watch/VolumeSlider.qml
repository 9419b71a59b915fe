import QtQuick
import QtQuick.Controls.Basic
import Tavik.Views
import Tavik.Watch

// The volume popover's panel: the shown value as a whole number over an
// upright slider (up is louder). The shown value follows a drag at once and
// takes an outside volume only when it moved by 0.1 or more.
PlayerPopoverPanel {
    id: root
    objectName: "player-volume-slider"
    property real volume: 0
    // Set, never bound: an outside change below 0.1 must leave it.
    property real shownValue: 0
    property real lastInput: 0
    signal changed(real value)

    panelWidth: 54
    topPadding: 8
    bottomPadding: 8
    radius: 8

    Component.onCompleted: {
        shownValue = Math.max(0, Math.min(100, volume))
        lastInput = volume
    }
    onVolumeChanged: {
        if (Math.abs(volume - lastInput) >= 0.1)
            shownValue = Math.max(0, Math.min(100, volume))
        lastInput = volume
    }

    Column {
        width: parent.width
        height: 132
        Text {
            objectName: "player-volume-value"
            width: parent.width
            height: 20
            horizontalAlignment: Text.AlignHCenter
            text: Math.round(root.shownValue).toString()
            color: "#E5E9EF"
            font.pixelSize: 12
            textFormat: Text.PlainText
        }
        Slider {
            id: slider
            objectName: "player-volume-track"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 30
            height: 112
            orientation: Qt.Vertical
            from: 0
            to: 100
            focusPolicy: Qt.NoFocus
            value: root.shownValue
            onMoved: {
                const v = Math.max(0, Math.min(100, value))
                root.shownValue = v
                root.changed(v)
            }
            HoverHandler { cursorShape: Qt.PointingHandCursor }
            // A thin track, accent from the bottom up to a round accent thumb.
            background: Item {
                x: slider.leftPadding + slider.availableWidth / 2 - 1.5
                y: slider.topPadding
                width: 3
                height: slider.availableHeight
                Rectangle {
                    anchors.fill: parent
                    radius: 1.5
                    color: "#33F1F1F1"
                }
                Rectangle {
                    y: slider.visualPosition * parent.height
                    width: parent.width
                    height: parent.height - y
                    radius: 1.5
                    color: Theme.accent
                }
            }
            handle: Rectangle {
                x: slider.leftPadding + slider.availableWidth / 2 - width / 2
                y: slider.topPadding + slider.visualPosition * (slider.availableHeight - height)
                width: 12
                height: 12
                radius: 6
                color: Theme.accent
            }
        }
    }
}
