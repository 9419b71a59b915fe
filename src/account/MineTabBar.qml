import QtQuick
import Tavik.Account
import Tavik.Views

// "看过" and "收藏" over a thin line.
Item {
    id: bar
    property string tab: "views"
    signal select(string key)

    implicitHeight: row.implicitHeight + 1
    height: implicitHeight

    Row {
        id: row
        spacing: 28
        MineTab {
            objectName: "mine-tab-views"
            key: "views"
            label: "看过"
            icon: AccountIcons.history
            selected: bar.tab === "views"
            onTapped: bar.select("views")
        }
        MineTab {
            objectName: "mine-tab-collect"
            key: "collect"
            label: "收藏"
            icon: AccountIcons.favorite
            selected: bar.tab === "collect"
            onTapped: bar.select("collect")
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.hairline
    }
}
