import QtQuick
import Tavik.Account
import Tavik.Views

// The payment code: loading, the code, or a box to tap for a new order
// ("二维码获取失败" after a failure, "二维码" when there is nothing to show).
Item {
    id: box
    property bool orderLoading: false
    property string qrContent
    property bool failed: false
    signal refresh()
    readonly property string look: orderLoading ? "loading" : qrContent.length > 0 ? "code" : failed ? "failed" : "idle"

    objectName: "vip-qr-box"
    width: 124
    height: 124

    Rectangle {
        anchors.fill: parent
        visible: box.look === "loading"
        color: "#1AF1F1F1"
        Column {
            anchors.centerIn: parent
            spacing: 16
            IconGlyph {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 28
                glyph: AccountIcons.refresh
                color: Theme.text
                RotationAnimation on rotation {
                    running: box.look === "loading"
                    from: 0
                    to: 360
                    duration: 1000
                    loops: Animation.Infinite
                }
            }
            Text {
                text: "二维码加载中"
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 12
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        visible: box.look !== "loading"
        radius: 8
        color: "#FFFFFF"
        QrCodeItem {
            objectName: "vip-qr-code"
            x: 12
            y: 12
            width: parent.width - 24
            height: parent.height - 24
            visible: box.look === "code"
            content: box.look === "code" ? box.qrContent : ""
        }
        Rectangle {
            x: 12
            y: 12
            width: parent.width - 24
            height: parent.height - 24
            visible: box.look === "failed" || box.look === "idle"
            color: "#F4F4F4"
            Column {
                anchors.centerIn: parent
                spacing: 4
                IconGlyph {
                    anchors.horizontalCenter: parent.horizontalCenter
                    size: 34
                    glyph: AccountIcons.refresh
                    color: "#000000"
                }
                Text {
                    objectName: "vip-qr-label"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: box.look === "failed" ? "二维码获取失败" : "二维码"
                    color: "#000000"
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "点击刷新"
                    color: "#000000"
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                }
            }
        }
        MouseArea {
            objectName: "vip-qr-refresh"
            anchors.fill: parent
            enabled: box.look === "failed" || box.look === "idle"
            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: box.refresh()
        }
    }
}
