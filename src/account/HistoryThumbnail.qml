import QtQuick
import Tavik.Shell
import Tavik.Account

// A history entry's picture, 120 × 68 with rounded corners; a placeholder
// box when there is none or it cannot be loaded.
RoundClip {
    id: thumbnail
    property string poster
    readonly property string url: poster.trim()

    width: 120
    height: 68
    radius: 8

    Rectangle {
        anchors.fill: parent
        visible: picture.status !== Image.Ready
        radius: 8
        color: "#26F1F1F1"
        IconGlyph {
            anchors.centerIn: parent
            glyph: AccountIcons.image
            size: 28
            color: Theme.textDim
        }
    }
    Image {
        id: picture
        anchors.fill: parent
        visible: status === Image.Ready
        source: thumbnail.url
        sourceSize.width: AccountViews.decodeWidth(thumbnail, 120)
        fillMode: Image.PreserveAspectCrop
        smooth: true
        asynchronous: true
    }
}
