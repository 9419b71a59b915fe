import QtQuick
import Tavik.Shell
import Tavik.Account
import Tavik.Catalog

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
        source: CatalogViews.loadableUrl(thumbnail.url)
        decodeWidth: CatalogViews.decodeWidth(thumbnail, 120)
    }
}
