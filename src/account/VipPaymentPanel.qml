import QtQuick
import Tavik.Account

// The payment code beside the amount and the status line, with the
// artwork lying over the panel.
Rectangle {
    id: panel
    property VipPurchaseDialogState dialogState
    height: 164
    radius: 8
    clip: true
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Qt.rgba(241 / 255, 241 / 255, 241 / 255, 0.15) }
        GradientStop { position: 1; color: "transparent" }
    }

    Image {
        x: panel.width + 10 - width
        y: 0
        width: 164
        height: 164
        fillMode: Image.PreserveAspectFit
        source: "qrc:/assets/images/vip_kbn.png"
        sourceSize.width: Math.ceil(164 * Screen.devicePixelRatio)
    }
    Image {
        x: panel.width - 121 - width
        y: 44
        width: 76
        height: 44
        fillMode: Image.PreserveAspectFit
        source: "qrc:/assets/images/vip_say.png"
        sourceSize.width: Math.ceil(76 * Screen.devicePixelRatio)
    }
    Row {
        x: 20
        y: 20
        spacing: 20
        PaymentQrBox {
            orderLoading: panel.dialogState ? panel.dialogState.orderLoading : false
            qrContent: panel.dialogState ? panel.dialogState.qrContent : ""
            failed: panel.dialogState ? panel.dialogState.failed : false
            onRefresh: panel.dialogState.refreshOrder()
        }
        PaymentAmountColumn {
            anchors.verticalCenter: parent.verticalCenter
            hasPlan: panel.dialogState !== null && panel.dialogState.selectedPlanId !== 0
            price: panel.dialogState ? panel.dialogState.selectedPrice : 0
            statusText: panel.dialogState ? panel.dialogState.statusText : ""
        }
    }
}
