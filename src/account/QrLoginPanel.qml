import QtQuick
import Tavik.Account
import Tavik.Views

// The QR-code sign-in beside the login forms: the code of a fresh ticket in
// a white box, what to scan it with, and the ticket's status. While hidden
// (the register view) it holds no ticket.
Item {
    id: panel
    objectName: "qr-login-panel"
    property LoginDialogState dialogState
    property bool shown: true
    readonly property QrLoginPanelState qrState: qr

    QrLoginPanelState {
        id: qr
        dialogState: panel.dialogState
        shown: panel.shown
    }

    Column {
        anchors.centerIn: parent
        spacing: 16

        Item {
            id: box
            anchors.horizontalCenter: parent.horizontalCenter
            width: 160
            height: 160

            // A soft dark shadow.
            Rectangle {
                anchors.fill: parent
                anchors.margins: -4
                anchors.topMargin: -2
                anchors.bottomMargin: -8
                radius: 20
                color: "#33000000"
            }
            Rectangle {
                objectName: "qr-login-box"
                anchors.fill: parent
                radius: 16
                color: "#FFFFFF"
            }
            QrCodeItem {
                id: code
                objectName: "qr-login-code"
                x: 12
                y: 12
                width: parent.width - 24
                height: parent.height - 24
                content: qr.qrContent
                visible: content.length > 0 && encodable
            }
            // While the ticket is on its way.
            Rectangle {
                objectName: "qr-login-loading"
                anchors.fill: parent
                radius: 16
                color: "#E6FFFFFF"
                visible: qr.loading
                IconGlyph {
                    anchors.centerIn: parent
                    glyph: Icons.refresh
                    size: 42
                    color: Theme.background
                }
            }
            // After a failed ticket, or a content no code can hold.
            Rectangle {
                objectName: "qr-login-refresh"
                anchors.fill: parent
                radius: 16
                color: "#E6FFFFFF"
                visible: !qr.loading && (qr.failed || (code.content.length > 0 && !code.encodable))
                Text {
                    anchors.centerIn: parent
                    text: "点击刷新"
                    textFormat: Text.PlainText
                    color: Theme.background
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                }
                HoverHandler {
                    cursorShape: Qt.PointingHandCursor
                }
                TapHandler {
                    onTapped: qr.refreshQrCode()
                }
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            Repeater {
                model: [
                    { text: "使用", accent: false },
                    { text: "影视APP", accent: true },
                    { text: "扫码登录", accent: false }
                ]
                delegate: Text {
                    required property var modelData
                    text: modelData.text
                    textFormat: Text.PlainText
                    color: modelData.accent ? Theme.accent : Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
            }
        }
        Text {
            objectName: "qr-login-status"
            anchors.horizontalCenter: parent.horizontalCenter
            width: panel.width
            horizontalAlignment: Text.AlignHCenter
            text: qr.statusLine
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
    }
}
