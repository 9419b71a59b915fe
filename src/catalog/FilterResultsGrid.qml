import QtQuick
import Tavik.Catalog
import Tavik.Views

// The filter page's grid of titles over the scroll view's full width; its
// cards are made only as they come near the screen.
Item {
    id: results
    property var videos: []

    implicitHeight: results.videos.length > 0 ? grid.height : empty.y + empty.height + 20
    height: implicitHeight

    Text {
        id: empty
        objectName: "filter-no-results"
        y: 80
        anchors.horizontalCenter: parent.horizontalCenter
        visible: results.videos.length === 0
        text: "没有找到相关视频～"
        textFormat: Text.PlainText
        color: Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    VideoGrid {
        id: grid
        width: results.width
        visible: results.videos.length > 0
        videos: results.videos
        keyPrefix: "filter-video-card-"
    }
}
