import QtQuick
import Tavik.Views

// "应支付:", the amount in diamonds and the payment's status line.
Column {
    id: column
    property bool hasPlan: false
    property real price: 0
    property string statusText
    spacing: 10

    Text {
        text: "应支付:"
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    Text {
        objectName: "vip-amount"
        text: (column.hasPlan ? Number(column.price).toFixed(0) : "-") + " 钻石"
        color: Theme.vipGold
        font.family: Theme.fontFamily
        font.pixelSize: 28
        font.weight: Font.Bold
    }
    Text {
        objectName: "vip-status"
        text: column.statusText
        color: Theme.text
        opacity: 0.75
        font.family: Theme.fontFamily
        font.pixelSize: 13
        textFormat: Text.PlainText
    }
}
