import QtQuick
import Tavik.Shell
import Tavik.Views

// Stands in for the header's user area: the round avatar, "登录" on a light
// disc for a signed-out viewer (a click opens the login dialog), the name's
// first letter on the accent for a signed-in one.
Item {
    id: area
    objectName: "header-user-placeholder"
    property MainShellState shell
    property headerSlice slice
    property HeaderBarState header
    readonly property bool signedIn: area.slice.signedIn

    implicitWidth: 40
    implicitHeight: 40

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: area.signedIn ? Theme.accent : "#EEEEEE"
        Text {
            anchors.centerIn: parent
            text: area.signedIn ? area.slice.userName.slice(0, 1).toUpperCase() : "登录"
            textFormat: Text.PlainText
            color: area.signedIn ? "#FFFFFF" : "#CCB4B4B4"
            font.family: Theme.fontFamily
            font.pixelSize: area.signedIn ? 13.6 : 12.8
        }
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: if (!area.signedIn && area.header) area.header.openLoginDialog()
    }
}
