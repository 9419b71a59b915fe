import QtQuick
import Tavik.Account
import Tavik.Views

// One history entry: the thumbnail, the title with its episode and how far
// it was watched. A click opens the title there.
Item {
    id: row
    property historyItem item
    readonly property string part: item.part.trim()
    signal tapped()

    implicitHeight: Math.max(thumbnail.height, texts.implicitHeight) + 12

    HistoryThumbnail {
        id: thumbnail
        y: 6
        poster: row.item.poster
    }
    Column {
        id: texts
        x: thumbnail.width + 12
        y: 6
        width: row.width - x
        spacing: 8
        Text {
            objectName: "history-row-title"
            width: parent.width
            text: row.part.length > 0 ? row.item.name + " " + row.item.part : row.item.name
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        Text {
            objectName: "history-row-watched"
            width: parent.width
            text: "已观看 " + AccountViews.watchedOf(row.item)
            textFormat: Text.PlainText
            maximumLineCount: 1
            elide: Text.ElideRight
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: row.tapped()
    }
}
