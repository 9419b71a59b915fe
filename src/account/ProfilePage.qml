import QtQuick
import QtQuick.Controls
import Tavik.Shell
import Tavik.Account

// The page "个人资料": the viewer's profile as read-only rows.
SubPageFrame {
    id: page
    objectName: "profile-page"
    property MainShellState shell
    property contentSlice content
    onBack: page.shell.openShellPage("我的")

    Item {
        anchors.fill: parent
        anchors.leftMargin: 140
        anchors.rightMargin: 140
        anchors.topMargin: 20
        anchors.bottomMargin: 40

        SubPageTitle {
            id: title
            objectName: "profile-title"
            text: "个人资料"
        }
        Item {
            y: title.height + 40
            width: parent.width
            height: parent.height - y
            ScrollView {
                anchors.fill: parent
                visible: page.content.session.loggedIn
                contentWidth: availableWidth
                ProfileView {
                    width: parent.width
                    session: page.content.session
                }
            }
            LoginPromptView {
                anchors.fill: parent
                visible: !page.content.session.loggedIn
                message: "你还未登录账号"
                onLogin: AccountViews.openLogin(page.shell, page)
            }
        }
    }
}
