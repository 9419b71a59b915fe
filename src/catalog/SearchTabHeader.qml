import QtQuick
import Tavik.Views

// The one tab of the results, "全部", underlined in the accent.
Item {
    implicitHeight: 40
    implicitWidth: label.implicitWidth

    Text {
        id: label
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: "全部"
        textFormat: Text.PlainText
        color: Theme.accent
        font.family: Theme.fontFamily
        font.pixelSize: 16
        font.weight: Font.DemiBold
        font.underline: true
    }
}
