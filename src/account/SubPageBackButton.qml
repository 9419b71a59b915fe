import QtQuick
import Tavik.Account
import Tavik.Views

// A back arrow and "返回", dimmed.
Row {
    id: button
    signal tapped()

    spacing: 4
    IconGlyph {
        anchors.verticalCenter: parent.verticalCenter
        glyph: AccountIcons.arrowBack
        size: 18
        color: Theme.textDim
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: "返回"
        textFormat: Text.PlainText
        color: Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: button.tapped()
    }
}
