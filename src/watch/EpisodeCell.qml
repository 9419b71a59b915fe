import QtQuick
import Tavik.Views
import Tavik.Watch

// One episode: a 46 px square, accent-filled while it plays, with the VIP
// badge at its top-right corner on the paid episodes.
Rectangle {
    id: cell
    property string label: ""
    property bool selected: false
    property bool vip: false
    signal tapped()

    width: 46
    height: 46
    radius: 6
    color: selected ? Theme.accent : (hover.hovered ? "#40444A" : Theme.surfaceRaised)

    Text {
        objectName: cell.objectName + "-label"
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: cell.label
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.text
        font.pixelSize: 13
    }
    VipBadge {
        objectName: cell.objectName + "-vip"
        visible: cell.vip
        anchors.top: parent.top
        anchors.right: parent.right
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: cell.tapped()
    }
}
