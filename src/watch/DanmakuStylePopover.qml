pragma ComponentBehavior: Bound

import QtQuick
import Tavik.Danmaku
import Tavik.Watch

// "弹幕样式": the colour of the viewer's own comments, chosen among seven
// swatches. A choice closes the panel first, even when it is the colour
// already chosen, then hands the colour on.
ControlBarPopover {
    id: popover
    property int rgb: 0xFFFFFF
    signal colorChosen(int rgb)

    label: "弹幕样式"
    panelWidth: 210
    offset: Qt.point(0, -8)
    implicitWidth: 30
    implicitHeight: 30
    panelData: [
        PlayerPopoverPanel {
            panelWidth: 210
            topPadding: 14
            bottomPadding: 14
            radius: 10
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 9
                Repeater {
                    model: DanmakuBarRules.swatchColors
                    delegate: DanmakuColorSwatch {
                        required property int modelData
                        required property int index
                        objectName: "danmaku-swatch-" + index
                        rgb: modelData
                        selected: modelData === popover.rgb
                        onTapped: {
                            const chosen = modelData
                            popover.closePopoverNow()
                            popover.colorChosen(chosen)
                        }
                    }
                }
            }
        }
    ]
    PlayerSvgIcon {
        anchors.centerIn: parent
        name: "danmaku_type_a"
        size: 20
        color: "#BFFFFFFF"
    }
}
