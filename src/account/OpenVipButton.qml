import QtQuick
import Tavik.Account
import Tavik.Views

// The gold "开通VIP" bar with round ends.
Rectangle {
    id: button
    property string label: "开通VIP"
    signal tapped()

    implicitHeight: 42
    height: implicitHeight
    radius: height / 2
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: "#F8E3BC" }
        GradientStop { position: 1.0; color: Theme.vipGold }
    }
    Accessible.name: label
    Accessible.role: Accessible.Button

    Row {
        anchors.centerIn: parent
        spacing: 6
        IconGlyph {
            anchors.verticalCenter: parent.verticalCenter
            glyph: AccountIcons.vip
            size: 20
            color: "#5B3820"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            textFormat: Text.PlainText
            color: "#5B3820"
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: button.tapped()
    }
}
