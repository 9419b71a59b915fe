import QtQuick
import Tavik.Account
import Tavik.Views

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
        visible: picture.status !== NetworkPicture.Ready
        radius: 8
        color: "#26F1F1F1"
        IconGlyph {
            anchors.centerIn: parent
            glyph: AccountIcons.image
            size: 28
            color: Theme.textDim
        }
    }
    NetworkPicture {
        id: picture
        anchors.fill: parent
        visible: status === NetworkPicture.Ready
        source: PictureViews.loadableUrl(thumbnail.url)
        decodeWidth: PictureViews.decodeWidth(thumbnail, 120)
    }
}
