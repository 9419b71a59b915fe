pragma ComponentBehavior: Bound

import QtQuick
import Tavik.Watch

// A list menu of the control bar: the anchor given as children, and a panel
// with one row per option (a header option is a caption). A choice closes
// the panel first, then sends `selected` with the option's value.
ControlBarPopover {
    id: menu
    property string title: ""
    property var options: []
    property real menuWidth: 144
    signal selected(var value)

    label: title
    panelWidth: menuWidth
    offset: Qt.point(0, -8)
    panelData: [
        PlayerPopoverPanel {
            panelWidth: menu.menuWidth
            Column {
                width: parent.width
                Repeater {
                    model: menu.options
                    delegate: Item {
                        id: entry
                        required property var modelData
                        required property int index
                        width: parent.width
                        height: entry.modelData.header ? 26 : 32
                        Text {
                            visible: entry.modelData.header
                            anchors.centerIn: parent
                            text: entry.modelData.label
                            color: "#80FFFFFF"
                            font.pixelSize: 11
                            textFormat: Text.PlainText
                        }
                        PopoverMenuRow {
                            objectName: menu.objectName + "-option-" + entry.index
                            visible: !entry.modelData.header
                            anchors.fill: parent
                            label: entry.modelData.label
                            selected: entry.modelData.selected
                            vip: entry.modelData.vip
                            onTapped: {
                                const value = entry.modelData.value
                                menu.closePopoverNow()
                                menu.selected(value)
                            }
                        }
                    }
                }
            }
        }
    ]
}
