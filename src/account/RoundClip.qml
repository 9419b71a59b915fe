import QtQuick
import Qt5Compat.GraphicalEffects

// Clips its children to a rounded rectangle (a circle when the radius is
// half the size). The software scene graph has no shader effects: there the
// corners stay square.
Item {
    id: clip
    property real radius: 0
    default property alias content: face.data

    Item {
        id: face
        anchors.fill: parent
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        // The effect sees this file's ids; the 6.4 lint cannot tell.
        // qmllint disable unqualified
        layer.effect: OpacityMask {
            maskSource: mask
        }
        // qmllint enable unqualified
    }
    Rectangle {
        id: mask
        anchors.fill: parent
        radius: clip.radius
        visible: false
    }
}
