import QtQuick
import Tavik.Account
import Tavik.Shell
import Tavik.Views

// The signed-in viewer's menu: the name and VIP state with a button to buy
// or renew VIP, the links to the mine page, and logout. Once the viewer is
// signed out (a logout the service refused still ends the session here),
// only the name, the error and the logout row are left: buying VIP and the
// mine page need a session.
FullWidthColumn {
    id: menu
    property userSession session
    property bool signedIn: true
    property MainShellState shell
    readonly property bool isVip: AccountViews.isVip(session)
    readonly property AccountMenuState menuState: state
    signal openHome()
    signal vip()
    signal closeRequested()
    signal logoutFailed()

    AccountMenuState {
        id: state
        shell: menu.shell
        onCloseRequested: menu.closeRequested()
        onChanged: if (state.errorText.length > 0) menu.logoutFailed()
    }

    Rectangle {
        objectName: "account-menu-card"
        implicitHeight: card.implicitHeight + 40
        height: implicitHeight
        color: "#35383A"

        Column {
            id: card
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 18

            // A VIP: the name in gold, the grants and "立即续费".
            AccountMenuHeader {
                visible: menu.isVip
                width: parent.width
                session: menu.session
                centred: true
            }
            Row {
                visible: menu.isVip && menu.signedIn
                width: parent.width
                spacing: 12
                VipGrantList {
                    width: parent.width - renew.width - 12
                    anchors.verticalCenter: parent.verticalCenter
                    session: menu.session
                }
                RenewVipButton {
                    id: renew
                    objectName: "account-menu-renew"
                    anchors.verticalCenter: parent.verticalCenter
                    onTapped: menu.vip()
                }
            }
            // Not a VIP yet.
            Text {
                objectName: "account-menu-name"
                visible: !menu.isVip
                width: parent.width
                text: AccountViews.displayName(menu.session)
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "account-menu-no-vip"
                visible: !menu.isVip && menu.signedIn
                width: parent.width
                text: "您还未开通VIP会员"
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                color: Theme.textDim
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
            OpenVipButton {
                objectName: "account-menu-open-vip"
                visible: !menu.isVip && menu.signedIn
                width: parent.width
                onTapped: menu.vip()
            }
        }
    }
    Item {
        visible: state.errorText.length > 0
        implicitHeight: error.implicitHeight + 12
        height: visible ? implicitHeight : 0
        Text {
            id: error
            objectName: "account-menu-error"
            x: 20
            y: 12
            width: parent.width - 40
            text: state.errorText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.accent
            font.family: Theme.fontFamily
            font.pointSize: 12
        }
    }
    PopupMenuItemRow {
        objectName: "account-menu-home"
        visible: menu.signedIn
        icon: AccountIcons.home
        label: "我的主页"
        onTapped: menu.openHome()
    }
    PopupMenuItemRow {
        objectName: "account-menu-favorites"
        visible: menu.signedIn
        icon: AccountIcons.favorite
        label: "我的收藏"
        // The mine page's tabs hold the watched list and the favourites.
        onTapped: menu.openHome()
    }
    PopupMenuItemRow {
        objectName: "account-menu-logout"
        label: state.loggingOut ? "退出中..." : "退出登录"
        isLast: true
        onTapped: state.logoutFromMenu()
    }
}
