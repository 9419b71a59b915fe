import QtQuick
import Qt5Compat.GraphicalEffects
import Tavik.Watch

// One of the player's SVG icons at size × size, tinted: the colour replaces
// the drawing's own, keeping its shape.
Item {
    id: icon
    property string name: ""
    property real size: 24
    property color color: "white"
    readonly property bool loaded: picture.status === Image.Ready

    implicitWidth: size
    implicitHeight: size

    Image {
        id: picture
        anchors.fill: parent
        source: icon.name !== "" ? PlayerAssets.icon(icon.name) : ""
        sourceSize.width: icon.size * 2
        sourceSize.height: icon.size * 2
        fillMode: Image.PreserveAspectFit
        smooth: true
        visible: false
    }
    ColorOverlay {
        anchors.fill: picture
        source: picture
        color: icon.color
    }
}
