import QtQuick
import Qt5Compat.GraphicalEffects
import Tavik.Watch

// A 32 px circle with a letter, covered by the picture at `url` once it
// shows (clipped to the circle where shader effects exist).
Item {
    id: circle
    property string letter: ""
    property string url: ""
    property color fill: "#4A5056"
    property real letterSize: 14

    width: 32
    height: 32

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: circle.fill
    }
    Text {
        objectName: circle.objectName + "-letter"
        anchors.centerIn: parent
        text: circle.letter
        textFormat: Text.PlainText
        color: "#FFFFFF"
        font.pixelSize: circle.letterSize
        font.weight: Font.DemiBold
    }
    Item {
        id: face
        anchors.fill: parent
        visible: circle.url.trim() !== ""
        layer.enabled: GraphicsInfo.api !== GraphicsInfo.Software
        // The effect sees this file's ids; the 6.4 lint cannot tell.
        // qmllint disable unqualified
        layer.effect: OpacityMask {
            maskSource: mask
        }
        // qmllint enable unqualified
        ViewSlot {
            anchors.fill: parent
            active: face.visible
            sourceComponent: WatchPanelViewKit.picture
            args: ({ url: circle.url.trim(), size: 32 })
        }
    }
    Rectangle {
        id: mask
        anchors.fill: parent
        radius: width / 2
        visible: false
    }
}
