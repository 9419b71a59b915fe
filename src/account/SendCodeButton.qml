import QtQuick
import Tavik.Views

// "获取验证码" inside a code field: "发送中" while a request runs, the
// seconds left during the countdown, disabled in both cases.
Item {
    id: button
    property bool sendingCode: false
    property int countdown: 0
    readonly property bool ready: !sendingCode && countdown < 1
    signal tapped()

    width: 86
    height: 32
    Accessible.name: caption.text
    Accessible.role: Accessible.Button

    Text {
        id: caption
        anchors.centerIn: parent
        text: button.sendingCode ? "发送中" : (button.countdown < 1 ? "获取验证码" : button.countdown + "s")
        textFormat: Text.PlainText
        color: button.ready ? Theme.accent : Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
    HoverHandler {
        cursorShape: button.ready ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    TapHandler {
        enabled: button.ready
        onTapped: button.tapped()
    }
}
