import QtQuick
import Tavik.Catalog

// Title cards in fixed columns (5 from 920 px, 4 from 700 px, else 3), as
// tall as its rows; the page's scroll view scrolls it.
Item {
    id: grid
    property var videos: []
    property string keyPrefix: "video-card-"

    readonly property int columns: CatalogViews.gridColumns(width)
    readonly property real cellWidth: width / columns
    readonly property real rowHeight: CatalogViews.cardHeight(cellWidth)

    implicitHeight: CatalogViews.gridHeight(grid.videos.length, width)
    height: implicitHeight

    Repeater {
        model: grid.videos
        // Delegates see this file's ids; the 6.4 lint cannot tell.
        // qmllint disable unqualified
        delegate: VideoCard {
            required property videoView modelData
            required property int index
            x: (index % grid.columns) * grid.cellWidth
            y: Math.floor(index / grid.columns) * (grid.rowHeight + 10)
            width: grid.cellWidth
            video: modelData
            keyPrefix: grid.keyPrefix
            onTapped: WatchNavigation.open(modelData)
        }
        // qmllint enable unqualified
    }
}
