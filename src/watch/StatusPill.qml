import QtQuick
import Tavik.Views

// A dark rounded box with one status text, wrapped and ellipsised, and an
// optional action button after it.
Rectangle {
    id: pill
    property string text: ""
    property color accent: Theme.accent
    property string actionLabel: ""
    signal action()

    radius: 8
    color: "#B3000000"
    width: Math.min(540, content.implicitWidth + 24)
    height: content.implicitHeight + 16

    // The pill covers the video: a press on it, beside "续播" too, is not a
    // press on the video.
    PressShield {}
    Row {
        id: content
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        Text {
            id: label
            width: Math.min(implicitWidth, 540 - 24 - (button.visible ? button.width + content.spacing : 0))
            anchors.verticalCenter: parent.verticalCenter
            text: pill.text
            color: "white"
            font.pixelSize: 13
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        PillActionButton {
            id: button
            objectName: pill.objectName + "-action"
            anchors.verticalCenter: parent.verticalCenter
            visible: pill.actionLabel !== ""
            label: pill.actionLabel
            onActivated: pill.action()
        }
    }
}
