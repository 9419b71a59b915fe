import QtQuick
import Tavik.Views

// The wide picture behind a hero banner, decoded at the width it fills,
// over the title's dark gradient with its name large and faint.
Item {
    id: backdrop
    property videoView video
    // Empty: the title's banner picture.
    property string imageUrl

    readonly property string address: backdrop.imageUrl.length > 0 ? backdrop.imageUrl
                                                                    : backdrop.video.bannerUrl
    readonly property int decodeWidth: PictureViews.decodeWidth(backdrop, backdrop.width)
    readonly property bool showsPicture: picture.status === NetworkPicture.Ready

    DiagonalGradient {
        objectName: "banner-placeholder"
        anchors.fill: parent
        visible: !backdrop.showsPicture
        startColor: backdrop.video.placeholderStart
        middleColor: backdrop.video.placeholderEnd
        endColor: "#111315"

        Text {
            // One line, at 0.46 of the way from the centre to the right edge
            // and 0.1 of the way from the centre to the top.
            x: (parent.width - width) * (1 + 0.46) / 2
            y: (parent.height - height) * (1 - 0.1) / 2
            text: backdrop.video.name
            textFormat: Text.PlainText
            color: "#47FFFFFF"
            font.family: Theme.fontFamily
            font.pixelSize: 84
            font.weight: Font.ExtraBold
        }
    }
    NetworkPicture {
        id: picture
        objectName: "banner-picture"
        anchors.fill: parent
        visible: backdrop.showsPicture
        source: PictureViews.loadableUrl(backdrop.address)
        decodeWidth: backdrop.decodeWidth
    }
}
