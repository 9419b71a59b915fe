import QtQuick
import Tavik.Account
import Tavik.Views

// The close cross in the login dialog's top-right corner.
Item {
    id: button
    signal tapped()

    width: 24
    height: 24
    Accessible.name: "关闭"
    Accessible.role: Accessible.Button

    IconGlyph {
        anchors.centerIn: parent
        glyph: AccountIcons.close
        size: 24
        color: Theme.textDim
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: button.tapped()
    }
}
