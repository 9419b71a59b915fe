import QtQuick
import Tavik.Views

// A thin accent bar, determinate when the total is known, with the
// progress text centred beneath.
Column {
    id: bar
    property real progress: 0
    property bool known: false
    property string label

    spacing: 6
    Rectangle {
        id: track
        width: bar.width
        height: 6
        radius: 3
        color: "#1AF1F1F1"
        clip: true
        Rectangle {
            id: fill
            height: parent.height
            radius: 3
            color: Theme.accent
            width: bar.known ? parent.width * bar.progress : parent.width / 3
            x: bar.known ? 0 : sweep.position * (track.width + width) - width
        }
        NumberAnimation {
            id: sweep
            property real position: 0
            target: sweep
            property: "position"
            from: 0
            to: 1
            duration: 1200
            loops: Animation.Infinite
            running: !bar.known && bar.visible
        }
    }
    Text {
        objectName: "update-progress-text"
        width: bar.width
        text: bar.label
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        color: "#BFF1F1F1"
        font.family: Theme.fontFamily
        font.pixelSize: 12
    }
}
