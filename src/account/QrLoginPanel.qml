import QtQuick
import Tavik.Shell

// The QR-code sign-in beside the login forms.
Item {
    id: panel
    objectName: "qr-login-panel"

    Column {
        anchors.centerIn: parent
        spacing: 14
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "扫码登录"
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 17
            font.weight: Font.DemiBold
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 168
            height: 168
            radius: 10
            color: "#FFFFFF"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            width: panel.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "打开塔维克手机客户端扫一扫"
            textFormat: Text.PlainText
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
    }
}
