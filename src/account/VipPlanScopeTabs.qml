import QtQuick
import Tavik.Views

// "全频道", always marked, and "单频道" when channel plans exist; neither
// reacts to clicks.
Row {
    id: tabs
    property bool showChannelTab: false
    height: 60

    Repeater {
        model: tabs.showChannelTab ? ["全频道", "单频道"] : ["全频道"]
        delegate: Item {
            id: tab
            required property string modelData
            required property int index
            readonly property bool selected: index === 0
            objectName: "vip-scope-" + modelData
            width: tabs.width / (tabs.showChannelTab ? 2 : 1) // qmllint disable unqualified
            height: tabs.height // qmllint disable unqualified
            Rectangle {
                anchors.fill: parent
                color: tab.selected ? "transparent" : "#252829"
                border.width: tab.selected ? 2 : 0
                border.color: Theme.vipGold
            }
            Row {
                anchors.centerIn: parent
                spacing: 12
                Image {
                    width: 24
                    height: 24
                    source: "qrc:/assets/images/vip_zuan.png"
                    sourceSize.width: 48
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: tab.modelData
                    color: Theme.vipGold
                    opacity: tab.selected ? 1 : 0.75
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                }
            }
        }
    }
}
