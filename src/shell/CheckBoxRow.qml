import QtQuick
import Tavik.Views

// A check box and its label; the whole row toggles.
Item {
    id: row
    property string label
    property bool checked: false
    signal tapped()

    implicitHeight: 36
    height: implicitHeight
    Accessible.name: label
    Accessible.role: Accessible.CheckBox
    Accessible.checked: checked

    Rectangle {
        id: box
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 16
        height: 16
        radius: 3
        color: row.checked ? Theme.accent : "transparent"
        border.width: row.checked ? 0 : 2
        border.color: Theme.textMuted
        IconGlyph {
            anchors.centerIn: parent
            visible: row.checked
            glyph: "\ue5ca"
            size: 14
            color: "#FFFFFF"
        }
    }
    Text {
        anchors.left: box.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        textFormat: Text.PlainText
        color: Theme.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: row.tapped()
    }
}
