import QtQuick
import Tavik.Account
import Tavik.Views

// "记住密码" with its tick; a click anywhere on the row toggles it.
Item {
    id: row
    property bool remember: true
    signal toggled()

    implicitWidth: line.implicitWidth
    implicitHeight: 20

    Row {
        id: line
        spacing: 5
        anchors.verticalCenter: parent.verticalCenter
        CircleCheckMark {
            anchors.verticalCenter: parent.verticalCenter
            checked: row.remember
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "记住密码"
            textFormat: Text.PlainText
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: row.toggled()
    }
}
