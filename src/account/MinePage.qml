import QtQuick
import Tavik.Shell
import Tavik.Account

// The page "我的": the viewer with the links, the VIP banner and the two
// lists; a signed-out viewer is asked to sign in.
Item {
    id: page
    objectName: "mine-page"
    property MainShellState shell
    property contentSlice content

    Item {
        anchors.fill: parent
        anchors.leftMargin: 160
        anchors.topMargin: 86
        anchors.rightMargin: 40
        anchors.bottomMargin: 40

        LoginPromptView {
            anchors.fill: parent
            visible: !page.content.session.loggedIn
            message: "你还未登录账号，无法查看历史记录。"
            onLogin: AccountViews.openLogin(page.shell, page)
        }
        Loader {
            anchors.fill: parent
            active: page.content.session.loggedIn
            sourceComponent: mineView
        }
    }

    // The view sees this file's ids; the 6.4 lint cannot tell.
    // qmllint disable unqualified
    Component {
        id: mineView
        MineView {
            shell: page.shell
            content: page.content
        }
    }
    // qmllint enable unqualified
}
