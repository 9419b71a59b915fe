import QtQuick
import Tavik.Account
import Tavik.Views

// The agreement tick with the two highlighted titles (words, not links); a
// click anywhere on the row toggles it.
Item {
    id: row
    property bool agreed: true
    signal toggled()

    implicitWidth: line.implicitWidth
    implicitHeight: 20

    Row {
        id: line
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        spacing: 0
        CircleCheckMark {
            anchors.verticalCenter: parent.verticalCenter
            checked: row.agreed
        }
        Item {
            width: 6
            height: 1
        }
        Repeater {
            model: [
                { text: "同意塔维克", accent: false },
                { text: "《用户协议》", accent: true },
                { text: "和", accent: false },
                { text: "《隐私政策》", accent: true }
            ]
            delegate: Text {
                required property var modelData
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                text: modelData.text
                textFormat: Text.PlainText
                color: modelData.accent ? Theme.accent : Theme.textDim
                font.family: Theme.fontFamily
                font.pixelSize: 12
            }
        }
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: row.toggled()
    }
}
