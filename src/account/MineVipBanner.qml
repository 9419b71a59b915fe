import QtQuick
import Tavik.Account
import Tavik.Views

// The dark banner that opens the VIP purchase dialog.
Rectangle {
    id: banner
    property bool isVip: false
    signal open()

    width: 340
    height: 68
    radius: 8
    clip: true
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: "#3A3226" }
        GradientStop { position: 1.0; color: "#1E1B17" }
    }

    IconGlyph {
        // The decorative crown.
        x: 150
        y: -8
        glyph: AccountIcons.crown
        size: 72
        color: "#1FF4D398"
    }
    Column {
        x: 18
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Text {
            objectName: "mine-vip-banner-title"
            text: banner.isVip ? "续费VIP会员" : "开通VIP会员"
            textFormat: Text.PlainText
            color: Theme.vipGold
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Text {
            text: banner.isVip ? "续费会员尊享更多权益" : "会员尊享更多权益"
            textFormat: Text.PlainText
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
    }
    Rectangle {
        objectName: "mine-vip-banner-button"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 116
        height: 36
        radius: 18
        color: Theme.vipGold
        Text {
            anchors.centerIn: parent
            text: banner.isVip ? "立即续费" : "开通会员"
            textFormat: Text.PlainText
            color: "#5B3820"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: banner.open()
    }
}
