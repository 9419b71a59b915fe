import QtQuick
import Tavik.Views

// A menu's label in the control bar: accent while the menu's choice is not
// the default, brighter while hovered. Over the label the pointer is the
// plain arrow; the popover around it takes the taps.
Item {
    id: root
    property string label: ""
    property bool active: false

    implicitWidth: Math.min(120, text.implicitWidth) + 16
    implicitHeight: 36

    Text {
        id: text
        anchors.centerIn: parent
        width: Math.min(120, implicitWidth)
        text: root.label
        elide: Text.ElideRight
        maximumLineCount: 1
        color: root.active ? (hover.hovered ? "#FF7A80" : Theme.accent) : hover.hovered ? "white" : "#DDFFFFFF"
        font.pixelSize: 14
        textFormat: Text.PlainText
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.ArrowCursor
    }
}
