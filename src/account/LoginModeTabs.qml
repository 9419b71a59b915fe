import QtQuick
import Tavik.Account

// "密码登录" and "验证登录" side by side, centred.
Item {
    id: tabs
    property int selected: 0
    signal tabTapped(int index)

    implicitHeight: 36

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 44
        LoginModeTab {
            objectName: "login-tab-password"
            label: "密码登录"
            selected: tabs.selected === 0
            onTapped: tabs.tabTapped(0)
        }
        LoginModeTab {
            objectName: "login-tab-code"
            label: "验证登录"
            selected: tabs.selected === 1
            onTapped: tabs.tabTapped(1)
        }
    }
}
