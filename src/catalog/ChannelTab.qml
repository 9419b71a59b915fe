import QtQuick
import Tavik.Views

// One tab of the channel bar: its label alone, in the accent colour when
// selected; the whole padded box takes clicks.
Item {
    id: tab
    property string label
    property bool selected: false
    signal tapped()

    implicitWidth: text.implicitWidth + 40
    implicitHeight: text.implicitHeight + 16
    width: Math.min(implicitWidth, parent ? parent.width : implicitWidth)
    height: implicitHeight

    Text {
        id: text
        x: 20
        y: 8
        width: Math.max(0, tab.width - 40)
        text: tab.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: tab.selected ? Theme.accent : Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: 16
        font.weight: tab.selected ? Font.DemiBold : Font.Normal
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: tab.tapped()
    }
}
