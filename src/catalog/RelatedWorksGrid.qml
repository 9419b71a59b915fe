import QtQuick
import Tavik.Catalog
import Tavik.Views

// "相关作品 (n)": the hits after the first two, four to a row.
Rectangle {
    id: panel
    objectName: "related-works"
    property var videos: []
    readonly property real itemWidth: Math.max(0, Math.floor((flow.width - 60) / 4))

    visible: panel.videos.length > 0
    implicitHeight: visible ? column.implicitHeight + 40 : 0
    radius: 10
    color: "#0DF1F1F1"

    Column {
        id: column
        x: 20
        y: 20
        width: panel.width - 40
        spacing: 20

        Text {
            objectName: "related-works-title"
            text: "相关作品 " + "(" + panel.videos.length + ")"
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        Flow {
            id: flow
            width: parent.width
            spacing: 20
            Repeater {
                model: panel.videos
                // Delegates see this file's ids; the 6.4 lint cannot tell.
                // qmllint disable unqualified
                delegate: Item {
                    id: work
                    required property videoView modelData
                    objectName: "related-work-" + modelData.id
                    width: panel.itemWidth
                    height: 216 + 8 + name.implicitHeight

                    PosterImage {
                        width: parent.width
                        height: 216
                        video: work.modelData
                        showRemark: true
                    }
                    Text {
                        id: name
                        y: 224
                        width: parent.width
                        text: work.modelData.name
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.text
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                    }
                    HoverHandler {
                        cursorShape: Qt.PointingHandCursor
                    }
                    TapHandler {
                        onTapped: WatchNavigation.open(work.modelData)
                    }
                }
                // qmllint enable unqualified
            }
        }
    }
}
