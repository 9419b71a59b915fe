import QtQuick
import Tavik.Account

// Below the header: the privileges beside the plans and the payment panel.
Item {
    id: body
    property VipPurchaseDialogState dialogState

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Qt.rgba(244 / 255, 211 / 255, 152 / 255, 0.08) }
            GradientStop { position: 1; color: "transparent" }
        }
    }
    Row {
        y: 20
        width: parent.width
        height: parent.height - 20
        VipPrivilegesColumn {
            width: 190
            height: parent.height
        }
        Column {
            width: parent.width - 190
            VipPlanScopeTabs {
                width: parent.width
                showChannelTab: body.dialogState ? body.dialogState.hasChannelPlans : false
            }
            VipPlanList {
                width: parent.width
                height: 184
                dialogState: body.dialogState
            }
            VipPaymentPanel {
                x: 28
                width: parent.width - 56
                dialogState: body.dialogState
            }
        }
    }
}
