import QtQuick
import Tavik.Account
import Tavik.Shell
import Tavik.Views

// The page "VIP开通记录": the viewer's VIP purchases as a table.
SubPageFrame {
    id: page
    objectName: "vip-records-page"
    property MainShellState shell
    property contentSlice content
    fullWidth: true
    onBack: page.shell.openShellPage("我的")

    VipRecordsPageState {
        id: records
        content: page.content
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 140
        anchors.rightMargin: 140
        anchors.topMargin: 30
        anchors.bottomMargin: 40

        SubPageTitle {
            id: title
            objectName: "vip-records-title"
            text: "VIP开通记录"
            highlighted: true
        }
        Item {
            id: area
            y: title.height
            width: parent.width
            height: parent.height - y
            readonly property bool signedIn: page.content.session.loggedIn

            LoginPromptView {
                anchors.fill: parent
                visible: !area.signedIn
                message: "你还未登录账号"
                onLogin: AccountViews.openLogin(page.shell, page)
            }
            Text {
                objectName: "vip-records-loading"
                anchors.centerIn: parent
                visible: area.signedIn && records.loading
                text: "加载中..."
                textFormat: Text.PlainText
                color: Theme.textDim
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
            Text {
                objectName: "vip-records-error"
                anchors.centerIn: parent
                width: parent.width
                visible: area.signedIn && records.failed
                text: records.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.errorRed
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
            Text {
                objectName: "vip-records-empty"
                anchors.centerIn: parent
                visible: area.signedIn && !records.loading && !records.failed && records.records.length === 0
                text: "你还没有开通过影视VIP哦～"
                textFormat: Text.PlainText
                color: Theme.textDim
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
            VipRecordList {
                anchors.fill: parent
                visible: area.signedIn && !records.loading && !records.failed && records.records.length > 0
                records: records.records
            }
        }
    }
}
