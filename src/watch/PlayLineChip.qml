import QtQuick
import Tavik.Views

// An 84 × 32 outlined chip naming a play line; accent outline and label
// while selected.
Rectangle {
    id: chip
    property string label: ""
    property bool selected: false
    signal tapped()

    width: 84
    height: 32
    radius: 6
    color: "transparent"
    border.width: 1
    border.color: selected ? Theme.accent : Theme.divider

    Text {
        anchors.fill: parent
        anchors.leftMargin: 6
        anchors.rightMargin: 6
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: chip.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: chip.selected ? Theme.accent : Theme.text
        font.pixelSize: 13
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: chip.tapped()
    }
}
