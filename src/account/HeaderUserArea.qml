import QtQuick
import Tavik.Account
import Tavik.Shell
import Tavik.Views

// The header's user area. Signed out: the "登录" avatar, a click opens the
// login dialog. Signed in: the viewer's avatar, hovering it opens the account
// menu. A menu whose logout failed stays until its pop-up closes, so the
// viewer reads why, though the header has turned signed out meanwhile; the
// "登录" disc beside it takes clicks all the same.
Item {
    id: area
    objectName: "header-user-area-view"
    property MainShellState shell
    property headerSlice slice
    property HeaderBarState header
    readonly property bool signedIn: slice.signedIn
    // The session the menu shows: the last signed-in one.
    property userSession menuSession
    property bool holdingMenu: false
    readonly property bool showsMenu: signedIn || holdingMenu

    implicitWidth: 40
    implicitHeight: 40

    // Read from the slice itself: `signedIn` may not have followed it yet.
    Component.onCompleted: if (area.slice.signedIn) area.menuSession = area.slice.session
    onSliceChanged: if (area.slice.signedIn) area.menuSession = area.slice.session

    AvatarButton {
        objectName: "header-login-avatar"
        anchors.fill: parent
        // Above the held menu's anchor (the same disc by then), which would
        // only open the menu again.
        z: 1
        visible: !area.signedIn
        onTapped: {
            menuPopup.closePopup()
            AccountViews.openLogin(area.shell, area)
        }
        UserAvatar {
            size: 40
        }
    }
    HoverPopup {
        id: menuPopup
        objectName: "header-account"
        anchors.fill: parent
        visible: area.showsMenu
        enabled: area.showsMenu
        panelName: "header-account-panel"
        panelWidth: 320
        panelPadding: 0
        placement: HoverPopupState.Center
        panel: menuComponent
        onOpenChanged: if (!open) area.holdingMenu = false
        UserAvatar {
            objectName: "header-account-avatar"
            size: 40
            session: area.slice.session
        }
    }

    // The panel sees this file's ids; the 6.4 lint cannot tell.
    // qmllint disable unqualified
    Component {
        id: menuComponent
        AccountMenu {
            objectName: "account-menu"
            session: area.menuSession
            signedIn: area.signedIn
            shell: area.shell
            onOpenHome: {
                menuPopup.closePopup()
                area.shell.openShellPage("我的")
            }
            onVip: {
                menuPopup.closePopup()
                AccountViews.openVipPurchase(area.shell, area)
            }
            onCloseRequested: menuPopup.closePopup()
            onLogoutFailed: area.holdingMenu = true
        }
    }
    // qmllint enable unqualified
}
