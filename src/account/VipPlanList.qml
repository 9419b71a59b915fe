import QtQuick
import Tavik.Account
import Tavik.Views

// The plan area: loading, none, or the cards in a horizontal scrolling list.
Item {
    id: area
    property VipPurchaseDialogState dialogState
    readonly property var plans: dialogState ? dialogState.plans : []

    Text {
        anchors.centerIn: parent
        visible: area.dialogState !== null && (area.dialogState.plansLoading || area.plans.length === 0)
        text: area.dialogState && area.dialogState.plansLoading ? "会员套餐加载中..." : "暂无会员套餐"
        color: Theme.text
        opacity: 0.5
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    ListView {
        objectName: "vip-plan-list"
        anchors.fill: parent
        anchors.leftMargin: 28
        anchors.rightMargin: 28
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        visible: area.dialogState !== null && !area.dialogState.plansLoading
        orientation: ListView.Horizontal
        spacing: 12
        clip: true
        model: area.plans
        delegate: VipPlanCard {
            id: planCard
            required property var modelData
            planId: planCard.modelData.id
            title: planCard.modelData.title
            price: planCard.modelData.price
            selected: area.dialogState !== null && area.dialogState.selectedPlanId === planCard.modelData.id // qmllint disable unqualified
            onTapped: area.dialogState.selectPlanById(planCard.modelData.id) // qmllint disable unqualified
        }
    }
}
