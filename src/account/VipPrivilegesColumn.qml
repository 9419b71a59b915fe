import QtQuick
import Tavik.Account
import Tavik.Views

// What VIP gives, in four rows under its title.
Column {
    Text {
        width: parent.width
        height: 60
        text: "VIP 专享特权"
        color: Theme.vipGold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.family: Theme.fontFamily
        font.pixelSize: 16
        font.weight: Font.DemiBold
    }
    Item {
        width: parent.width
        height: rows.height
        Rectangle {
            anchors.right: parent.right
            width: 2
            height: parent.height
            color: Theme.vipGold
        }
        Column {
            id: rows
            x: 20
            width: parent.width - 40
            Repeater {
                model: [
                    { icon: AccountIcons.movie, title: "免费随心看", subtitle: "海量影片随便看" },
                    { icon: AccountIcons.hd, title: "高清画质", subtitle: "4K超清画质" },
                    { icon: AccountIcons.newReleases, title: "新片抢先看", subtitle: "新片上映无需等待" },
                    { icon: AccountIcons.block, title: "免广告", subtitle: "全站影片无广告" }
                ]
                delegate: Item {
                    id: privilege
                    required property var modelData
                    width: rows.width // qmllint disable unqualified
                    height: 40 + 36
                    Row {
                        y: 18
                        spacing: 12
                        Rectangle {
                            width: 40
                            height: 40
                            radius: 20
                            color: Qt.rgba(244 / 255, 211 / 255, 152 / 255, 0.2)
                            IconGlyph {
                                anchors.centerIn: parent
                                size: 24
                                glyph: privilege.modelData.icon
                                color: Theme.vipGold
                            }
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            Text {
                                text: privilege.modelData.title
                                color: Theme.vipGold
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                            }
                            Text {
                                text: privilege.modelData.subtitle
                                color: Theme.vipGold
                                opacity: 0.7
                                font.family: Theme.fontFamily
                                font.pixelSize: 11
                            }
                        }
                    }
                }
            }
        }
    }
}
