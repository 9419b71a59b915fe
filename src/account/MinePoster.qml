import QtQuick
import Tavik.Account
import Tavik.Views

// A 160 × 90 poster of the mine page's grid, with a placeholder when there
// is none or it cannot be loaded.
Item {
    id: poster
    property string url
    readonly property string trimmedUrl: url.trim()

    width: 160
    height: 90

    Rectangle {
        objectName: "mine-poster-placeholder"
        anchors.fill: parent
        visible: picture.status !== NetworkPicture.Ready
        color: "#1AF1F1F1"
        IconGlyph {
            anchors.centerIn: parent
            glyph: AccountIcons.image
            size: 28
            color: Theme.text
            opacity: 0.5
        }
    }
    NetworkPicture {
        id: picture
        anchors.fill: parent
        visible: status === NetworkPicture.Ready
        source: PictureViews.loadableUrl(poster.trimmedUrl)
        decodeWidth: PictureViews.decodeWidth(poster, 160)
    }
}
