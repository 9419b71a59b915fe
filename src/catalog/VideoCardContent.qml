import QtQuick
import Tavik.Views

// The resting face of a title card: the poster with its remark and the name.
Item {
    id: content
    property videoView video
    property real posterWidth: 0
    property real posterHeight: 0

    PosterImage {
        id: poster
        x: 10
        y: 10
        width: content.posterWidth
        height: content.posterHeight
        video: content.video
        showRemark: true
    }
    Text {
        objectName: "video-card-name"
        anchors.top: poster.bottom
        anchors.topMargin: 10
        x: 10
        width: content.posterWidth
        text: content.video.name
        textFormat: Text.PlainText
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 15
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
