import QtQuick
import Tavik.Views

// The outlined "收藏" pill of a detail card. It does nothing here: a title's
// favourite is kept on its watch page.
Rectangle {
    implicitWidth: 108
    implicitHeight: 40
    radius: 20
    color: "#00000000"
    border.width: 1
    border.color: "#80F1F1F1"

    Row {
        anchors.centerIn: parent
        spacing: 5
        IconGlyph {
            anchors.verticalCenter: parent.verticalCenter
            glyph: Icons.favoriteBorder
            size: 20
            color: Theme.text
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "收藏"
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }
}
