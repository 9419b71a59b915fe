import QtQuick
import Tavik.Views

// One episode of the first line; the VIP badge sticks out over its top-right
// corner on a paid title's later episodes.
Rectangle {
    id: chip
    property string label
    property bool showVipBadge: false
    signal tapped()

    width: 46
    height: 46
    radius: 6
    color: hover.hovered ? "#26F1F1F1" : "#1AF1F1F1"

    Text {
        anchors.fill: parent
        anchors.margins: 2
        text: chip.label
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    VipCornerBadge {
        objectName: "episode-vip-badge"
        visible: chip.showVipBadge
        y: -12
        x: chip.width + 16 - width
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: chip.tapped()
    }
}
