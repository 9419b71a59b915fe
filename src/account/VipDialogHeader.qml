import QtQuick
import Tavik.Account
import Tavik.Views

// The viewer and the UID badge on the left, the VIP artwork on the right.
Item {
    id: header
    property VipPurchaseDialogState dialogState
    height: 100

    Row {
        x: 20
        y: 24
        spacing: 12
        UserAvatar {
            size: 40
            signedIn: true
            avatarUrl: header.dialogState ? header.dialogState.viewerAvatar : ""
            initial: header.dialogState ? header.dialogState.viewerInitial : ""
        }
        Column {
            spacing: 8
            Text {
                objectName: "vip-viewer-name"
                width: Math.min(implicitWidth, 360)
                text: header.dialogState ? header.dialogState.viewerName : ""
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                maximumLineCount: 1
                textFormat: Text.PlainText
            }
            Rectangle {
                height: 30
                width: badge.width + 2
                radius: 3
                color: "transparent"
                border.width: 1
                border.color: "#666666"
                Row {
                    id: badge
                    x: 1
                    y: 1
                    height: 28
                    Rectangle {
                        width: uidLabel.implicitWidth + 16
                        height: parent.height
                        color: "#666666"
                        Text {
                            id: uidLabel
                            anchors.centerIn: parent
                            text: "UID"
                            color: Theme.text
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                        }
                    }
                    Item {
                        width: Math.max(88, uidValue.implicitWidth + 32)
                        height: parent.height
                        Text {
                            id: uidValue
                            objectName: "vip-viewer-uid"
                            anchors.centerIn: parent
                            text: header.dialogState ? header.dialogState.viewerUid : ""
                            color: Theme.text
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            textFormat: Text.PlainText
                        }
                    }
                }
            }
        }
    }
    Image {
        anchors.right: parent.right
        anchors.rightMargin: 56
        anchors.verticalCenter: parent.verticalCenter
        width: 270
        height: 80
        fillMode: Image.PreserveAspectFit
        source: "qrc:/assets/images/vip_landu.png"
        sourceSize.width: Math.ceil(270 * Screen.devicePixelRatio)
    }
}
