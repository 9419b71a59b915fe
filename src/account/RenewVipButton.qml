import QtQuick
import Tavik.Views

// "立即续费" in gold inside a gold outline.
Rectangle {
    id: button
    property string label: "立即续费"
    signal tapped()

    implicitWidth: text.implicitWidth + 24
    implicitHeight: 30
    radius: height / 2
    color: "transparent"
    border.width: 1
    border.color: Theme.vipGold
    Accessible.name: label
    Accessible.role: Accessible.Button

    Text {
        id: text
        anchors.centerIn: parent
        text: button.label
        textFormat: Text.PlainText
        color: Theme.vipGold
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: button.tapped()
    }
}
