import QtQuick
import Tavik.Views

// One item of a drop-down menu; the current one in the accent colour.
Rectangle {
    id: option
    property string label
    property bool current: false
    signal chosen()

    implicitHeight: 34
    radius: 4
    color: hover.hovered ? Theme.hairline : "transparent"
    Text {
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: option.label
        textFormat: Text.PlainText
        color: option.current ? Theme.accent : Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: option.chosen()
    }
}
