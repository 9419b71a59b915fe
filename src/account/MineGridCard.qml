import QtQuick
import Tavik.Account
import Tavik.Views

// A title of the mine page's grid: the poster, the name and, on "看过",
// where it was left, or, on "收藏", its remark.
Column {
    id: card
    property historyItem row
    property string tab: "views"
    signal tapped()

    width: 160
    spacing: 0

    MinePoster {
        url: card.row.poster
    }
    Item { width: 1; height: 8 }
    Text {
        objectName: "mine-card-title"
        width: parent.width
        text: card.row.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    Item { width: 1; height: 4 }
    Text {
        objectName: "mine-card-subtitle"
        width: parent.width
        text: (card.tab === "collect" ? card.row.remark
                                      : "上次看到 " + card.row.part + " " + AccountViews.watchedOf(card.row)).trim()
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: 12
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: card.tapped()
    }
}
