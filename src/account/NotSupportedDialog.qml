import QtQuick
import Tavik.Views

// What a change that only the phone app can make says.
DialogFrame {
    objectName: "not-supported-dialog"
    title: "提示"
    showClose: true
    width: 360

    Text {
        objectName: "not-supported-text"
        text: "暂不支持，请前往APP操作。"
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
}
