import QtQuick
import Tavik.Views
import Tavik.Watch

// A recommended title: its 132 × 186 poster above its name.
Item {
    id: tile
    property videoInfo video
    signal tapped()

    width: 132
    height: 212

    ViewSlot {
        objectName: tile.objectName + "-poster"
        width: 132
        height: 186
        sourceComponent: WatchPanelViewKit.poster
        args: ({ video: tile.video })
    }
    Text {
        objectName: tile.objectName + "-name"
        y: 192
        width: parent.width
        text: tile.video.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.text
        font.pixelSize: 13
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: tile.tapped()
    }
}
