import QtQuick
import Tavik.Views

// An expandable settings row: a 52 px header line (icon, title, trailing
// control and a chevron) that toggles the content beneath it.
Rectangle {
    id: row
    property string icon
    property string title
    property bool expanded: false
    // The control at the end of the header line, and what the row opens.
    property alias trailing: trailingHolder.data
    default property alias content: body.data
    signal toggled()

    readonly property int animationMs: 200
    // Ease-out cubic, control points (0.215, 0.61) and (0.355, 1), as a
    // spline for Easing.BezierSpline (Qt 6.4 has no other Bézier easing).
    readonly property var easeOutCubic: [0.215, 0.61, 0.355, 1.0, 1.0, 1.0]

    implicitHeight: 52 + (expanded ? body.implicitHeight + 16 : 0)
    height: implicitHeight
    radius: 8
    color: Theme.surface
    clip: true

    Behavior on height {
        NumberAnimation {
            duration: row.animationMs
            easing.type: Easing.BezierSpline
            easing.bezierCurve: row.easeOutCubic
        }
    }

    Item {
        id: header
        objectName: row.objectName + "-header"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 52

        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }
        TapHandler {
            onTapped: row.toggled()
        }
        IconGlyph {
            id: glyph
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            glyph: row.icon
            size: 20
            color: Theme.iconIdle
        }
        Text {
            anchors.left: glyph.right
            anchors.leftMargin: 12
            anchors.right: trailingHolder.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            text: row.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        Item {
            id: trailingHolder
            anchors.right: chevron.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: childrenRect.height
        }
        IconGlyph {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            glyph: "\ue5cf"
            size: 20
            color: Theme.iconIdle
            rotation: row.expanded ? 180 : 0
            Behavior on rotation {
                NumberAnimation {
                    duration: row.animationMs
                }
            }
        }
    }
    FullWidthColumn {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        y: 52
        opacity: row.expanded ? 1 : 0
        visible: opacity > 0
        Behavior on opacity {
            NumberAnimation {
                duration: row.animationMs
            }
        }
    }
}
