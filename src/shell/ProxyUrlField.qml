import QtQuick
import QtQuick.Controls.Basic
import Tavik.Views

// The single-line input of the proxy address, with a link icon at its start.
TextField {
    id: field
    implicitHeight: 40
    height: implicitHeight
    leftPadding: 38
    placeholderText: "例如 http://127.0.0.1:7890"
    color: Theme.text
    placeholderTextColor: Theme.textDim
    selectByMouse: true
    font.family: Theme.fontFamily
    font.pixelSize: 14
    opacity: enabled ? 1.0 : 0.5
    background: Rectangle {
        radius: 8
        color: Theme.background
        border.width: 1
        border.color: field.activeFocus ? Theme.accent : Theme.divider
    }
    IconGlyph {
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        glyph: "\ue157"
        size: 18
        color: Theme.iconIdle
    }
}
