import QtQuick
import Tavik.Catalog
import Tavik.Views

// The hero banner's "播放正片" pill; a little brighter under the pointer.
Rectangle {
    id: button
    property bool hovered: false
    signal tapped()

    width: 140
    height: 40
    radius: 20
    color: button.hovered ? "#40F1F1F1" : "#26F1F1F1"
    Accessible.name: "播放正片"
    Accessible.role: Accessible.Button

    Behavior on color {
        ColorAnimation { duration: 160 }
    }
    Row {
        anchors.centerIn: parent
        spacing: 6
        IconGlyph {
            anchors.verticalCenter: parent.verticalCenter
            glyph: CatalogIcons.playArrow
            size: 22
            color: button.hovered ? Theme.accent : Theme.text
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "播放正片"
            textFormat: Text.PlainText
            color: button.hovered ? Theme.accent : Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 16
        }
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: button.hovered = hovered
    }
    TapHandler {
        onTapped: button.tapped()
    }
}
