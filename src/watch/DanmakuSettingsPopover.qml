import QtQuick
import Tavik.Watch

// "弹幕设置": the settings icon of the danmaku bar with its panel.
ControlBarPopover {
    id: popover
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

    label: "弹幕设置"
    panelWidth: 268
    offset: Qt.point(0, -10)
    implicitWidth: 30
    implicitHeight: 30
    panelData: [
        DanmakuSettingsPanel {
            areaPercent: popover.areaPercent
            opacityPercent: popover.opacityPercent
            fontSize: popover.fontSize
            speed: popover.speed
            fpsLimit: popover.fpsLimit
            externalOn: popover.externalOn
            externalBusy: popover.externalBusy
            externalLabel: popover.externalLabel
            externalDetail: popover.externalDetail
            onAreaChosen: percent => popover.areaChosen(percent)
            onOpacityChosen: percent => popover.opacityChosen(percent)
            onFontSizeChosen: size => popover.fontSizeChosen(size)
            onSpeedChosen: speed => popover.speedChosen(speed)
            onFpsLimitChosen: fps => popover.fpsLimitChosen(fps)
            onManageExternal: popover.manageExternal()
            onDisableExternal: popover.disableExternal()
            onCloseRequested: popover.closePopoverNow()
        }
    ]
    ControlBarIconBox {
        iconName: "danmaku_setting"
        iconSize: 24
        boxSize: 30
    }
}
