import QtQuick
import Tavik.Catalog
import Tavik.Views

// A titled grid of titles, with "查看更多" at the right when it has more.
Item {
    id: section
    property string title
    property var videos: []
    property bool showMore: false
    signal more()

    implicitHeight: header.height + 10 + grid.height
    height: implicitHeight

    Item {
        id: header
        width: section.width
        height: 30

        Text {
            objectName: "video-section-title"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width - (moreLink.visible ? moreLink.width + 16 : 0))
            text: section.title
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.Bold
            elide: Text.ElideRight
        }
        Text {
            id: moreLink
            objectName: "video-section-more"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: section.showMore
            text: "查看更多"
            textFormat: Text.PlainText
            color: moreHover.hovered ? Theme.accent : Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 14

            HoverHandler {
                id: moreHover
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                onTapped: section.more()
            }
        }
    }
    VideoGrid {
        id: grid
        y: header.height + 10
        width: section.width
        videos: section.videos
    }
}
