import QtQuick
import Tavik.Catalog

// A titled grid of a channel page with "查看更多"; nothing at all, title
// included, when its list is empty.
Item {
    id: section
    property string title
    property var videos: []
    signal more()

    visible: section.videos.length > 0
    height: visible ? grid.height + 30 + 10 : 0

    VideoSection {
        id: grid
        x: 170
        y: 30
        width: Math.max(0, section.width - 170 - 30)
        title: section.title
        videos: section.videos
        showMore: true
        onMore: section.more()
    }
}
