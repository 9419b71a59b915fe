import QtQuick
import Tavik.Views

// A play line's name over the episode chips; the first one is selected.
Rectangle {
    id: tab
    property string label
    property bool selected: false

    implicitWidth: text.implicitWidth + 24
    implicitHeight: 28
    radius: 14
    color: "#00000000"
    border.width: 1
    border.color: tab.selected ? Theme.accent : "#40F1F1F1"

    Text {
        id: text
        anchors.centerIn: parent
        text: tab.label
        textFormat: Text.PlainText
        color: tab.selected ? Theme.accent : Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }
}
