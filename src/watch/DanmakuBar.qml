import QtQuick
import Tavik.Views
import Tavik.Danmaku
import Tavik.Watch

// The danmaku area of the control row, left to right: the on/off switch,
// the "弹幕设置" popover and the input box with the "弹幕样式" popover, the
// comment field and "发送". What shows depends on the width the bar may take
// (DanmakuBarRules.layoutFor). The bar keeps no setting of its own: it shows
// the values it is given and reports every choice; the typed text lives in
// the player view's input controller.
Item {
    id: bar
    property DanmakuInputController input: null
    required property PopoverGroup group
    property bool danmakuOn: true
    property int rgb: 0xFFFFFF
    property int areaPercent: 100
    property real fontSize: 21
    property int speed: 200
    property int opacityPercent: 100
    property int fpsLimit: 0
    property bool externalOn: true
    property bool externalBusy: false
    property string externalLabel: ""
    property string externalDetail: ""
    readonly property danmakuBarLayout layout: DanmakuBarRules.layoutFor(width)
    readonly property bool hasText: input ? input.hasText : false
    readonly property Item field: textField

    signal toggle()
    signal colorChosen(int rgb)
    signal areaChosen(int percent)
    signal fontSizeChosen(real size)
    signal speedChosen(int speed)
    signal opacityChosen(int percent)
    signal fpsLimitChosen(int fps)
    signal manageExternal()
    signal disableExternal()
    signal popoverOpenChanged(bool open)
    signal send()

    implicitHeight: 30

    // Presses between and around its controls stay with the bar.
    PressShield {}

    Row {
        id: row
        anchors.centerIn: parent
        height: 30

        DanmakuSwitch {
            objectName: "danmaku-switch"
            visible: bar.layout.showSwitch
            switchedOn: bar.danmakuOn
            onTapped: bar.toggle()
        }
        Item {
            visible: bar.layout.showSwitch
            width: bar.layout.gap
            height: 1
        }
        DanmakuSettingsPopover {
            objectName: "danmaku-settings"
            visible: bar.layout.showSettings
            group: bar.group
            areaPercent: bar.areaPercent
            opacityPercent: bar.opacityPercent
            fontSize: bar.fontSize
            speed: bar.speed
            fpsLimit: bar.fpsLimit
            externalOn: bar.externalOn
            externalBusy: bar.externalBusy
            externalLabel: bar.externalLabel
            externalDetail: bar.externalDetail
            onOpenChanged: open => bar.popoverOpenChanged(open)
            onAreaChosen: percent => bar.areaChosen(percent)
            onOpacityChosen: percent => bar.opacityChosen(percent)
            onFontSizeChosen: size => bar.fontSizeChosen(size)
            onSpeedChosen: speed => bar.speedChosen(speed)
            onFpsLimitChosen: fps => bar.fpsLimitChosen(fps)
            onManageExternal: bar.manageExternal()
            onDisableExternal: bar.disableExternal()
        }
        Item {
            visible: bar.layout.showSettings
            width: bar.layout.gap
            height: 1
        }
        Rectangle {
            id: box
            objectName: "danmaku-input-box"
            readonly property real leading: (bar.layout.showSwitch ? 30 + bar.layout.gap : 0)
                                            + (bar.layout.showSettings ? 30 + bar.layout.gap : 0)
            width: Math.max(0, Math.min(390, bar.width - leading))
            height: 30
            radius: 15
            color: "#26FFFFFF"
            border.color: textField.activeFocus ? "#66FF585F" : "#1FFFFFFF"

            DanmakuStylePopover {
                id: style
                objectName: "danmaku-style"
                anchors.left: parent.left
                anchors.leftMargin: 2
                anchors.verticalCenter: parent.verticalCenter
                group: bar.group
                rgb: bar.rgb
                onOpenChanged: open => bar.popoverOpenChanged(open)
                onColorChosen: rgb => bar.colorChosen(rgb)
            }
            TextInput {
                id: textField
                objectName: "danmaku-text-field"
                anchors.left: style.right
                anchors.right: sendButton.left
                anchors.leftMargin: 2
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                clip: true
                text: bar.input ? bar.input.text : ""
                maximumLength: DanmakuBarRules.maxInputLength
                color: "white"
                selectionColor: "#99FF585F"
                selectedTextColor: "white"
                selectByMouse: true
                font: ControlBarRules.barFont(12)
                verticalAlignment: TextInput.AlignVCenter
                onTextEdited: {
                    if (bar.input)
                        bar.input.text = text
                }
                onActiveFocusChanged: {
                    if (bar.input)
                        bar.input.focused = activeFocus
                }
                Keys.onReturnPressed: bar.send()
                Keys.onEnterPressed: bar.send()
                // The keyboard goes back to the player's shortcuts.
                Keys.onEscapePressed: focus = false
                cursorDelegate: Rectangle {
                    width: 1.5
                    color: Theme.accent
                    visible: (parent as TextInput)?.cursorVisible ?? false
                }

                Text {
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    visible: textField.text.length === 0
                    text: "发个友善的弹幕见证当下"
                    color: "#80FFFFFF"
                    font: textField.font
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                }
            }
            DanmakuSendButton {
                id: sendButton
                objectName: "danmaku-send"
                anchors.right: parent.right
                anchors.rightMargin: 3
                anchors.verticalCenter: parent.verticalCenter
                active: bar.hasText
                onTapped: bar.send()
            }
        }
    }
}
