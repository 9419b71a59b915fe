import QtQuick
import QtQuick.Layouts
import Tavik.Catalog
import Tavik.Views

// The face of a title card under the pointer: a wide poster with a play
// glyph, the name, up to three tags, the summary and "立即播放".
Rectangle {
    id: hoverCard
    objectName: "video-hover-card"
    property videoView video
    property real posterHeight: 0
    // False until the card is shown, so hidden hover cards fetch nothing.
    property bool active: true

    radius: 8
    color: Theme.surfaceRaised
    clip: true

    PosterImage {
        id: poster
        width: hoverCard.width
        height: hoverCard.posterHeight
        video: hoverCard.video
        showRemark: false
        active: hoverCard.active

        IconGlyph {
            anchors.centerIn: parent
            glyph: CatalogIcons.playCircle
            size: 42
            color: "#FFFFFF"
        }
    }
    ColumnLayout {
        anchors.top: poster.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10
        anchors.topMargin: 8
        spacing: 6

        Text {
            Layout.fillWidth: true
            text: hoverCard.video.name
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Flow {
            objectName: "hover-card-tags"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(implicitHeight, 24)
            visible: tags.count > 0
            spacing: 8
            clip: true

            Repeater {
                id: tags
                model: hoverCard.video.tags
                delegate: HoverCardTag {
                    required property string modelData
                    text: modelData
                }
            }
        }
        Text {
            text: "简介："
            textFormat: Text.PlainText
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
        Text {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 0
            text: hoverCard.video.summary
            textFormat: Text.PlainText
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 12
            lineHeight: 1.2
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            clip: true
        }
        ActionButton {
            objectName: "hover-card-play"
            Layout.alignment: Qt.AlignHCenter
            implicitHeight: 34
            label: "立即播放"
            icon: CatalogIcons.playArrow
            onTapped: WatchNavigation.open(hoverCard.video)
        }
    }
}
