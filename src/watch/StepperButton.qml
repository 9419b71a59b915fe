import QtQuick
import Tavik.Views

// One of the intro stepper's two buttons: an icon glyph, brighter under the
// pointer.
Item {
    id: root
    property string glyph: ""
    readonly property bool hovered: hover.hovered
    signal tapped()

    implicitWidth: 22
    implicitHeight: 22

    Text {
        anchors.centerIn: parent
        text: root.glyph
        font.family: IconFonts.material
        font.pixelSize: 18
        color: root.hovered ? "white" : "#B3FFFFFF"
        textFormat: Text.PlainText
        Behavior on color { ColorAnimation { duration: 100 } }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: root.tapped()
    }
}
