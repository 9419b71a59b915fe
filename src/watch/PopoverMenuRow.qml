import QtQuick
import Tavik.Views

// One choice of a list menu: accent when selected (with a short bar at its
// left), brighter while hovered, a VIP tag after the label when VIP-only.
Item {
    id: row
    property string label: ""
    property bool selected: false
    property bool vip: false
    readonly property bool hovered: hover.hovered
    signal tapped()

    implicitWidth: Math.max(72, content.implicitWidth + 16)
    implicitHeight: 32

    Rectangle {
        anchors.fill: parent
        color: row.hovered ? "#14FFFFFF" : "transparent"
    }
    Rectangle {
        visible: row.selected
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 3
        height: 14
        radius: 1.5
        color: Theme.accent
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 4
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, row.width - 24 - (badge.visible ? badge.width + 4 : 0))
            text: row.label
            elide: Text.ElideRight
            maximumLineCount: 1
            color: row.selected ? (row.hovered ? "#FF7A80" : Theme.accent) : row.hovered ? "white" : "#CCFFFFFF"
            font.pixelSize: 13
            textFormat: Text.PlainText
        }
        VipBadge {
            id: badge
            anchors.verticalCenter: parent.verticalCenter
            visible: row.vip
        }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: row.tapped()
    }
}
