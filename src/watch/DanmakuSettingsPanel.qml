import QtQuick
import Tavik.Danmaku
import Tavik.Watch

// The content of "弹幕设置": four preset sliders, the frame-rate chips and
// the outside-comment row. It shows the values it is given and reports each
// choice; the panel stays open while they are used, except for the row's
// buttons, which close it after their action.
PlayerPopoverPanel {
    id: panel
    property int areaPercent: 100
    property int opacityPercent: 100
    property real fontSize: 21
    property int speed: 200
    property int fpsLimit: 0
    property bool externalOn: true
    property bool externalBusy: false
    property string externalLabel: ""
    property string externalDetail: ""
    signal areaChosen(int percent)
    signal opacityChosen(int percent)
    signal fontSizeChosen(real size)
    signal speedChosen(int speed)
    signal fpsLimitChosen(int fps)
    signal manageExternal()
    signal disableExternal()
    signal closeRequested()

    panelWidth: 268
    leftPadding: 14
    rightPadding: 14
    topPadding: 12
    bottomPadding: 14
    radius: 10

    Column {
        width: parent.width
        spacing: 4

        DanmakuPresetSlider {
            objectName: "danmaku-area-slider"
            width: parent.width
            label: "显示区域"
            valueText: panel.areaPercent + "%"
            value: panel.areaPercent
            presets: DanmakuBarRules.areaPresets
            onChanged: value => panel.areaChosen(Math.round(value))
        }
        DanmakuPresetSlider {
            objectName: "danmaku-opacity-slider"
            width: parent.width
            label: "不透明度"
            valueText: panel.opacityPercent + "%"
            value: panel.opacityPercent
            presets: DanmakuBarRules.opacityPresets
            onChanged: value => panel.opacityChosen(Math.round(value))
        }
        DanmakuPresetSlider {
            objectName: "danmaku-font-slider"
            width: parent.width
            label: "弹幕字号"
            valueText: Math.round(panel.fontSize).toString()
            value: panel.fontSize
            presets: DanmakuBarRules.fontSizePresets
            onChanged: value => panel.fontSizeChosen(value)
        }
        DanmakuPresetSlider {
            objectName: "danmaku-speed-slider"
            width: parent.width
            label: "弹幕速度"
            valueText: panel.speed.toString()
            value: panel.speed
            presets: DanmakuBarRules.speedPresets
            onChanged: value => panel.speedChosen(Math.round(value))
        }
        Text {
            topPadding: 6
            objectName: "danmaku-fps-caption"
            text: "渲染帧率"
            color: "#DDFFFFFF"
            font.pixelSize: 12
            textFormat: Text.PlainText
        }
        DanmakuFpsChips {
            width: parent.width
            limit: panel.fpsLimit
            onChosen: fps => panel.fpsLimitChosen(fps)
        }
        Item {
            width: parent.width
            height: 17
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 1
                color: "#1FFFFFFF"
            }
        }
        Text {
            text: "外部弹幕"
            color: "#DDFFFFFF"
            font.pixelSize: 12
            textFormat: Text.PlainText
        }
        ExternalDanmakuRow {
            objectName: "danmaku-external-row"
            width: parent.width
            externalOn: panel.externalOn
            busy: panel.externalBusy
            label: panel.externalLabel
            detail: panel.externalDetail
            onManage: {
                panel.manageExternal()
                panel.closeRequested()
            }
            onSwitchOff: {
                panel.disableExternal()
                panel.closeRequested()
            }
        }
    }
}
