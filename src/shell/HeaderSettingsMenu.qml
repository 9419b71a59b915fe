import QtQuick
import Tavik.Views

// The settings pop-up's menu: "设置" and "检查更新" (with the red dot while a
// newer version is out).
Column {
    id: menu
    property bool updateAvailable: false
    signal openSettings()
    signal checkForUpdate()

    PopupMenuItemRow {
        objectName: "header-menu-settings"
        width: menu.width
        icon: Icons.tune
        label: "设置"
        onTapped: menu.openSettings()
    }
    PopupMenuItemRow {
        objectName: "header-menu-update"
        width: menu.width
        icon: Icons.update
        label: "检查更新"
        showDot: menu.updateAvailable
        isLast: true
        onTapped: menu.checkForUpdate()
    }
}
