import QtQuick
import Tavik.Account
import Tavik.Views

// A link of the mine page's header: the label and a forward arrow.
Row {
    id: link
    property string label
    signal tapped()

    spacing: 2
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: link.label
        textFormat: Text.PlainText
        color: Theme.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    IconGlyph {
        anchors.verticalCenter: parent.verticalCenter
        glyph: AccountIcons.chevronRight
        size: 16
        color: Theme.textMuted
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: link.tapped()
    }
}
