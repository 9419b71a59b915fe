import QtQuick
import Tavik.Views

// "返回登录" above the register form.
Text {
    id: link
    signal tapped()

    text: "返回登录"
    textFormat: Text.PlainText
    color: Theme.textDim
    font.family: Theme.fontFamily
    font.pixelSize: 13

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: link.tapped()
    }
}
