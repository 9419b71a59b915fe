import QtQuick
import Tavik.Views

// A tab of the side panel: its label and, for "讨论", the comment total;
// label, badge and underline in the accent colour while selected.
Item {
    id: tab
    property string label: ""
    property bool selected: false
    property bool hasBadge: false
    property string badge: ""
    signal tapped()

    implicitHeight: 44

    Row {
        anchors.centerIn: parent
        spacing: 4
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: tab.label
            textFormat: Text.PlainText
            color: tab.selected ? Theme.accent : Theme.text
            font.pixelSize: 14
            font.weight: tab.selected ? Font.DemiBold : Font.Normal
        }
        Text {
            objectName: tab.objectName + "-badge"
            anchors.verticalCenter: parent.verticalCenter
            visible: tab.hasBadge
            text: tab.badge
            textFormat: Text.PlainText
            color: tab.selected ? Theme.accent : Theme.textMuted
            font.pixelSize: 12
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: 24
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
