import QtQuick
import Tavik.Views

// One tab of the login forms: the label over an accent bar while selected.
Item {
    id: tab
    property string label
    property bool selected: false
    signal tapped()

    implicitWidth: caption.implicitWidth + 16
    implicitHeight: 36

    Text {
        id: caption
        anchors.horizontalCenter: parent.horizontalCenter
        y: 2
        text: tab.label
        textFormat: Text.PlainText
        color: tab.selected ? Theme.accent : Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 17
        font.weight: tab.selected ? Font.DemiBold : Font.Normal
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        width: 22
        height: 3
        radius: 1.5
        color: Theme.accent
        visible: tab.selected
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: tab.tapped()
    }
}
