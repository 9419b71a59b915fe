import QtQuick
import Tavik.Views

// One tag of a hover card: dimmed text on a faint chip.
Rectangle {
    id: tag
    property string text
    property real maximumWidth: 120

    width: Math.min(label.implicitWidth + 12, maximumWidth)
    height: 22
    radius: 4
    color: "#1AF1F1F1"

    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        x: 6
        width: tag.width - 12
        text: tag.text
        textFormat: Text.PlainText
        color: Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: 12
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
