import QtQuick
import Tavik.Views

// One choice of a dialog: a radio circle, filled with an accent dot when
// selected, and the label. The whole row selects.
Item {
    id: row
    property string label
    property bool selected: false
    signal tapped()

    implicitHeight: 40
    height: implicitHeight
    Accessible.name: label
    Accessible.role: Accessible.RadioButton
    Accessible.checked: selected

    Rectangle {
        id: circle
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        radius: 9
        color: "transparent"
        border.width: 2
        border.color: row.selected ? Theme.accent : Theme.textMuted
        Rectangle {
            anchors.centerIn: parent
            width: 8
            height: 8
            radius: 4
            color: Theme.accent
            visible: row.selected
        }
    }
    Text {
        anchors.left: circle.right
        anchors.leftMargin: 10
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: row.tapped()
    }
}
