import QtQuick
import QtQuick.Controls
import Tavik.Watch

// The volume popover's panel: the shown value as a whole number over an
// upright slider (up is louder). The shown value follows a drag at once and
// takes an outside volume only when it moved by 0.1 or more.
PlayerPopoverPanel {
    id: root
    objectName: "player-volume-slider"
    property real volume: 0
    property real shownValue: Math.max(0, Math.min(100, volume))
    property real lastInput: volume
    signal changed(real value)

    panelWidth: 54
    topPadding: 8
    bottomPadding: 8
    radius: 8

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
        }
    }
}
