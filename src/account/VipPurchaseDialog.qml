import QtQuick
import Tavik.Account
import Tavik.Views

// The VIP purchase dialog: the viewer, the privileges, the plans and the
// payment code. Inset 24 left and right, 18 top and bottom; a click on the
// inset closes it like a click on the dimmed screen.
Item {
    id: dialog
    objectName: "vip-dialog"
    readonly property VipPurchaseDialogState dialogState: vipState

    width: box.width + 48
    height: box.height + 36

    VipPurchaseDialogState {
        id: vipState
    }

    MouseArea {
        anchors.fill: parent
        onClicked: RootNavigator.pop(dialog)
    }

    Rectangle {
        id: box
        objectName: "vip-box"
        x: 24
        y: 18
        width: 800
        height: 558
        radius: 8
        color: Theme.background
        clip: true
        opacity: 0
        Component.onCompleted: opacity = 1
        Behavior on opacity {
            NumberAnimation { duration: 100 }
        }

        // The box's own empty parts close nothing.
        MouseArea {
            anchors.fill: parent
        }

        Column {
            anchors.fill: parent
            VipDialogHeader {
                width: parent.width
                dialogState: vipState
            }
            VipPurchaseBody {
                width: parent.width
                height: parent.height - 100
                dialogState: vipState
            }
        }

        IconGlyph {
            objectName: "vip-close"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 20
            size: 20
            glyph: AccountIcons.close
            color: Theme.text
            opacity: 0.75
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: RootNavigator.pop(dialog)
            }
        }
    }
}
