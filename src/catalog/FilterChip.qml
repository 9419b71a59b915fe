import QtQuick
import Tavik.Catalog
import Tavik.Views

// One choice of a filter row: its label, accent-coloured when selected or
// under the pointer.
Item {
    id: chip
    property filterOption option
    property bool selected: false
    // The chip's only state of its own.
    property bool hovered: false
    signal tapped()

    implicitWidth: label.implicitWidth + 24
    implicitHeight: 34

    Text {
        id: label
        anchors.centerIn: parent
        text: chip.option.label
        textFormat: Text.PlainText
        color: chip.selected || chip.hovered ? Theme.accent : Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.weight: chip.selected ? Font.DemiBold : Font.Normal
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: chip.hovered = hovered
    }
    TapHandler {
        onTapped: chip.tapped()
    }
}
