import QtQuick
import Tavik.Shell
import Tavik.Catalog

// A title's picture covering its box, decoded at the width it fills. The
// title's gradient with its name stands in while the picture loads, when it
// fails, and when there is no http(s) picture at all.
Item {
    id: picture
    property string url
    property videoView video
    property real placeholderFontSize: 20
    // False keeps the picture from being fetched (a view not shown yet).
    property bool active: true

    readonly property int decodeWidth: CatalogViews.decodeWidth(picture, picture.width)
    readonly property url source: CatalogViews.loadableUrl(picture.url)
    readonly property bool showsPicture: image.status === NetworkPicture.Ready

    DiagonalGradient {
        objectName: "poster-placeholder"
        anchors.fill: parent
        visible: !picture.showsPicture
        startColor: picture.video.placeholderStart
        endColor: picture.video.placeholderEnd

        Text {
            anchors.centerIn: parent
            width: Math.max(0, parent.width - 16)
            text: picture.video.name
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.family: Theme.fontFamily
            font.pixelSize: picture.placeholderFontSize
            font.weight: Font.Bold
            lineHeight: 1.25
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
        }
    }
    NetworkPicture {
        id: image
        objectName: "poster-picture"
        anchors.fill: parent
        visible: picture.showsPicture
        source: picture.active ? picture.source : ""
        decodeWidth: picture.decodeWidth
    }
}
