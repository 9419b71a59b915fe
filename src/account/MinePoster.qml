import QtQuick
import Tavik.Shell
import Tavik.Account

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
        visible: picture.status !== Image.Ready
        color: "#1AF1F1F1"
        IconGlyph {
            anchors.centerIn: parent
            glyph: AccountIcons.image
            size: 28
            color: Theme.text
            opacity: 0.5
        }
    }
    Image {
        id: picture
        anchors.fill: parent
        visible: status === Image.Ready
        source: poster.trimmedUrl
        sourceSize.width: AccountViews.decodeWidth(poster, 160)
        fillMode: Image.PreserveAspectCrop
        smooth: true
        asynchronous: true
    }
}
