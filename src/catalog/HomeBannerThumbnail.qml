import QtQuick
import Tavik.Views

// One banner in the hero's thumbnail row; pointing at it selects it.
Item {
    id: thumbnail
    property videoView video
    property bool selected: false
    signal chosen()

    width: 95
    height: 130 + 8 + name.height

    Item {
        id: frame
        width: 95
        height: 130

        PosterNetworkImage {
            anchors.fill: parent
            url: thumbnail.video.thumbnailUrl
            video: thumbnail.video
            placeholderFontSize: 13
        }
        Rectangle {
            anchors.fill: parent
            visible: !thumbnail.selected
            color: "#73000000"
        }
        Rectangle {
            objectName: "thumbnail-outline"
            anchors.fill: parent
            visible: thumbnail.selected
            color: "transparent"
            border.width: 2
            border.color: Theme.accent
        }
    }
    Text {
        id: name
        anchors.top: frame.bottom
        anchors.topMargin: 8
        width: parent.width
        text: thumbnail.video.name
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        color: thumbnail.selected ? Theme.accent : Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: 13
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: {
            if (hovered)
                thumbnail.chosen()
        }
    }
}
