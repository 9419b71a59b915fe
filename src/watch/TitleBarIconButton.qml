import QtQuick
import Tavik.Views

// One window button of the watch page's title bar: a 30 × 30 box, grey
// while hovered, its glyph turned by `rotation`, in the accent colour while
// the button is active. The label is kept but not shown: no tooltips here.
Item {
    id: root
    property string glyph: ""
    property string label: ""
    property real iconRotation: 0
    property bool active: false
    property bool hasAction: true
    readonly property bool hovered: hover.hovered
    signal tapped()

    implicitWidth: 30
    implicitHeight: 30
    Accessible.role: Accessible.Button
    Accessible.name: label

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: root.hovered ? "#33F1F1F1" : "#00000000"
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    Text {
        anchors.centerIn: parent
        text: root.glyph
        rotation: root.iconRotation
        font.family: IconFonts.material
        font.pixelSize: 18
        color: root.active ? Theme.accent : root.hovered ? "#FFFFFF" : "#CCF1F1F1"
        textFormat: Text.PlainText
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    HoverHandler {
        id: hover
        cursorShape: root.hasAction ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    TapHandler {
        onTapped: root.tapped()
    }
}
