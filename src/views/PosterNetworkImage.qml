import QtQuick
import Tavik.Views

// A title's picture covering its box, decoded at the width it fills. The
// title's gradient with its name stands in while the picture loads, when it
// fails, and when there is no http(s) picture at all.
Item {
    id: picture
    property string url
    property videoView video
    property real placeholderFontSize: 20
    // Rounded corners of the picture and its stand-in; 0 keeps them square.
    property real radius: 0
    // False keeps the picture from being fetched (a view not shown yet).
    property bool active: true

    readonly property int decodeWidth: PictureViews.decodeWidth(picture, picture.width)
    readonly property url source: PictureViews.loadableUrl(picture.url)
    readonly property bool showsPicture: image.status === NetworkPicture.Ready

    // Made only while it is shown: a rounded stand-in is painted at full
    // resolution, and a hidden one would keep its texture.
    Loader {
        objectName: "poster-placeholder"
        anchors.fill: parent
        active: !picture.showsPicture
        visible: active
        // The stand-in sees this file's ids; the 6.4 lint cannot tell.
        // qmllint disable unqualified
        sourceComponent: DiagonalGradient {
            startColor: picture.video.placeholderStart
            endColor: picture.video.placeholderEnd
            radius: picture.radius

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
        // qmllint enable unqualified
    }
    NetworkPicture {
        id: image
        objectName: "poster-picture"
        anchors.fill: parent
        visible: picture.showsPicture
        source: picture.active ? picture.source : ""
        decodeWidth: picture.decodeWidth
        radius: picture.radius
    }
}
