import QtQuick
import Tavik.Views

// One plan: its title over its price in diamonds.
Rectangle {
    id: card
    property real planId: 0
    property string title
    property real price: 0
    property bool selected: false
    signal tapped()

    objectName: "vip-plan-" + planId
    width: 164
    height: 164
    radius: 8
    color: selected ? "#F8E3BE" : "#14F1F1F1"

    Column {
        anchors.centerIn: parent
        spacing: 12
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(implicitWidth, card.width - 16)
            text: card.title
            color: card.selected ? "#5A3B12" : Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            Text {
                id: priceText
                text: Number(card.price).toFixed(0)
                color: card.selected ? "#5A3B12" : Theme.vipGold
                font.family: Theme.fontFamily
                font.pixelSize: 32
                font.weight: Font.Bold
            }
            Text {
                anchors.baseline: priceText.baseline
                text: " 钻石"
                color: card.selected ? "#5A3B12" : Theme.vipGold
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: card.tapped()
    }
}
