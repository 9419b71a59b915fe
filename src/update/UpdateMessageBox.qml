import QtQuick
import Tavik.Views

// A centred message: an information glyph in a faint circle, the title, the
// detail when there is one, and the footer.
Column {
    id: box
    property string title
    property string detail
    property string footer

    spacing: 12
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 56
        height: 56
        radius: 28
        color: "#14F1F1F1"
        IconGlyph {
            anchors.centerIn: parent
            glyph: "\ue88e"
            size: 30
            color: "#BFF1F1F1"
        }
    }
    Text {
        objectName: "update-message-title"
        width: box.width
        text: box.title
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 16
        font.weight: Font.DemiBold
    }
    Text {
        objectName: "update-message-detail"
        visible: box.detail.trim().length > 0
        width: box.width
        text: box.detail
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: "#99F1F1F1"
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }
    ClientVersionLine {
        width: box.width
        line: box.footer
    }
}
