import QtQuick
import Tavik.Views

// A title's poster with rounded corners and a bottom shade, the VIP badge on
// paid titles and, when asked, the remark at the bottom right.
Item {
    id: poster
    property videoView video
    property bool showRemark: false
    property bool active: true

    // Corners stay square on the software scene graph, as they always have there.
    readonly property bool rounded: GraphicsInfo.api !== GraphicsInfo.Software
    readonly property real radius: rounded ? 8 : 0

    // The picture and its stand-in round their own corners (the picture once,
    // when it is decoded), so no layer or mask is kept per poster.
    PosterNetworkImage {
        objectName: "poster-network-image"
        anchors.fill: parent
        url: poster.video.posterUrl
        video: poster.video
        placeholderFontSize: 20
        active: poster.active
        radius: poster.radius
    }
    Rectangle {
        anchors.fill: parent
        radius: poster.radius
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#00000000" }
            GradientStop { position: 1.0; color: "#99000000" }
        }
    }
    VipCornerBadge {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 8
        anchors.rightMargin: 8
        visible: poster.video.isCharge
    }
    Text {
        objectName: "poster-remark"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 8
        anchors.bottomMargin: 6
        width: Math.min(implicitWidth, Math.max(0, parent.width - 16))
        visible: poster.showRemark && poster.video.remark.length > 0
        text: poster.video.remark
        textFormat: Text.PlainText
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 12
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignRight
    }
}
