import QtQuick
import Tavik.Views

// The gold "VIP" tag of a paid title.
Rectangle {
    objectName: "vip-corner-badge"
    width: 32
    height: 14
    radius: 3
    color: Theme.vipGold

    Text {
        anchors.centerIn: parent
        text: "VIP"
        textFormat: Text.PlainText
        color: "#5B3A10"
        font.family: Theme.fontFamily
        font.pixelSize: 10
        font.weight: Font.Bold
    }
}
