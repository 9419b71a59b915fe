import QtQuick
import Tavik.Shell
import Tavik.Account

// The signed-in viewer's mine page: header, tabs and the grid of the tab.
Item {
    id: view
    objectName: "mine-view"
    property MainShellState shell
    property contentSlice content
    readonly property userSession session: content.session
    readonly property bool isVip: AccountViews.isVip(session)
    readonly property MineViewState mineState: state

    MineViewState {
        id: state
        content: view.content
    }

    Item {
        id: header
        width: parent.width
        height: Math.max(avatar.height, info.y + info.implicitHeight) + 60

        UserAvatar {
            id: avatar
            x: 40
            y: 40
            size: 80
            letterSize: 28
            session: view.session
        }
        Column {
            id: info
            x: avatar.x + avatar.width + 12
            y: 40 + 12
            width: Math.max(0, banner.x - 24 - x)
            spacing: 12
            AccountMenuHeader {
                width: parent.width
                session: view.session
            }
            Row {
                spacing: 12
                MineLinkButton {
                    objectName: "mine-link-profile"
                    label: "个人资料"
                    onTapped: view.shell.openShellPage("个人资料")
                }
                MineLinkButton {
                    objectName: "mine-link-vip-records"
                    label: "VIP开通记录"
                    onTapped: view.shell.openShellPage("VIP开通记录")
                }
            }
            VipGrantList {
                visible: view.isVip
                width: parent.width
                session: view.session
            }
        }
        MineVipBanner {
            id: banner
            objectName: "mine-vip-banner"
            x: parent.width - width - 40
            y: 40
            isVip: view.isVip
            onOpen: AccountViews.openVipPurchase(view.shell, view)
        }
    }
    MineTabBar {
        id: tabs
        x: 40
        y: header.height + 10
        width: parent.width - 80
        tab: state.tab
        onSelect: key => state.selectTab(key)
    }
    MineGrid {
        x: 40
        y: tabs.y + tabs.height + 20
        width: parent.width - 80
        height: parent.height - y
        mineState: state
    }
}
