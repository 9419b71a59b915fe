import QtQuick
import Tavik.Views

// One tab of the mine page: its icon and label over an underline, in the
// accent colour while selected.
Item {
    id: tab
    property string key
    property string label
    property string icon
    property bool selected: false
    signal tapped()

    implicitWidth: content.implicitWidth + 8
    implicitHeight: content.implicitHeight + 14

    Row {
        id: content
        x: 4
        y: 4
        spacing: 6
        IconGlyph {
            anchors.verticalCenter: parent.verticalCenter
            glyph: tab.icon
            size: 20
            color: tab.selected ? Theme.accent : Theme.textDim
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: tab.label
            textFormat: Text.PlainText
            color: tab.selected ? Theme.accent : Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 2
        radius: 1
        visible: tab.selected
        color: Theme.accent
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: tab.tapped()
    }
}
