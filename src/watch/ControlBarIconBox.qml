import QtQuick
import Tavik.Watch

// A square box with one of the player's icons in its middle, drawn at 90 %
// opacity.
Item {
    property string iconName: ""
    property real iconSize: 23
    property real boxSize: 36
    property color color: "white"

    implicitWidth: boxSize
    implicitHeight: boxSize

    PlayerSvgIcon {
        anchors.centerIn: parent
        name: parent.iconName
        size: parent.iconSize
        color: parent.color
        opacity: 0.9
    }
}
