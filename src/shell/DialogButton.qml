import QtQuick
import Tavik.Views

// A dialog's button: accent-filled, or outlined when not `filled`.
Rectangle {
    id: button
    property string label
    property bool filled: true
    signal tapped()

    implicitHeight: 38
    radius: 19
    color: filled ? Theme.accent : "transparent"
    border.width: filled ? 0 : 1
    border.color: Theme.divider
    Accessible.name: label
    Accessible.role: Accessible.Button

    Text {
        anchors.centerIn: parent
        text: button.label
        textFormat: Text.PlainText
        color: button.filled ? "#FFFFFF" : Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: button.tapped()
    }
}
