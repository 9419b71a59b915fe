import QtQuick
import Tavik.Catalog
import Tavik.Views

// Title cards in fixed columns (5 from 920 px, 4 from 700 px, else 3), as
// tall as its rows; the page's scroll view scrolls it. Only the cards on
// screen, and a screen's height above and below, exist: a page may hold
// hundreds of titles.
Item {
    id: grid
    property var videos: []
    property string keyPrefix: "video-card-"
    // The scroll view the grid lies in: the nearest Flickable among its
    // parents unless one is given. Without one every card exists.
    property Flickable viewport: grid.nearestFlickable(grid.parent)

    readonly property int columns: CatalogViews.gridColumns(width)
    readonly property real cellWidth: width / columns
    readonly property real rowHeight: CatalogViews.cardHeight(cellWidth)
    readonly property real rowStride: rowHeight + 10
    // What a card shows for a moment when the list has just become shorter
    // than the window of cards.
    property videoView noVideo

    implicitHeight: CatalogViews.gridHeight(grid.videos.length, width)
    height: implicitHeight

    function nearestFlickable(item: Item): Flickable {
        for (let p = item; p; p = p.parent) {
            if (p instanceof Flickable)
                return p as Flickable
        }
        return null
    }
    function viewportTop(contentY: real, contentHeight: real, y: real, height: real): real {
        return contentY - grid.mapToItem(grid.viewport.contentItem, 0, 0).y
    }

    CardWindow {
        id: cardWindow
        count: grid.videos.length
        columns: grid.columns
        rowStride: grid.rowStride
        windowed: grid.viewport !== null
        reach: grid.viewport ? grid.viewport.height : 0
        // The viewport's top in the grid's own coordinates; the arguments
        // only make the binding follow scrolling and layout.
        viewTop: grid.viewport
            ? grid.viewportTop(grid.viewport.contentY, grid.viewport.contentHeight, grid.y, grid.height) : 0
    }

    Repeater {
        model: cardWindow
        // Delegates see this file's ids; the 6.4 lint cannot tell.
        // qmllint disable unqualified
        delegate: VideoCard {
            required property int itemIndex
            x: (itemIndex % grid.columns) * grid.cellWidth
            y: Math.floor(itemIndex / grid.columns) * grid.rowStride
            width: grid.cellWidth
            // A card beyond the viewport's edges keeps its picture but
            // draws nothing, so no texture is made for it until it is
            // scrolled to.
            visible: !cardWindow.windowed
                || (y + grid.rowHeight > cardWindow.viewTop && y < cardWindow.viewTop + cardWindow.reach)
            video: itemIndex < grid.videos.length ? grid.videos[itemIndex] : grid.noVideo
            keyPrefix: grid.keyPrefix
            onTapped: WatchNavigation.open(video)
        }
        // qmllint enable unqualified
    }
}
