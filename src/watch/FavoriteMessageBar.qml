import QtQuick
import Tavik.Views

// The short message at the bottom of the watch page after a failed
// favourite toggle; shown while it has a text.
Rectangle {
    id: bar
    objectName: "favorite-message-bar"
    property string text: ""

    visible: text !== ""
    width: Math.min(caption.implicitWidth + 40, 560)
    height: 40
    radius: 8
    color: "#F0323639"
    border.width: 1
    border.color: Theme.hairline

    // It lies over the player: a press on it is not a press on the video.
    PressShield {}
    Text {
        id: caption
        objectName: "favorite-message-text"
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignHCenter
        text: bar.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.text
        font.pixelSize: 13
    }
}
