import QtQuick
import QtQuick.Controls
import Tavik.Watch

// The next episode; faded and inert, with the arrow pointer, when the page
// has no next part.
Item {
    id: root
    property bool available: false
    property string iconName: "next"
    property real size: 24
    readonly property string tooltip: available ? "下一集" : "没有下一集"
    signal tapped()

    implicitWidth: 36
    implicitHeight: 36

    PlayerSvgIcon {
        anchors.centerIn: parent
        name: root.iconName
        size: root.size
        opacity: !root.available ? 0.35 : hover.hovered ? 1 : 0.85
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }
    HoverHandler {
        id: hover
        cursorShape: root.available ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    // Inert without a next part, yet still taken on press: a tap here never
    // reaches the player's tap layer underneath.
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: {
            if (root.available)
                root.tapped()
        }
    }
    ToolTip.visible: hover.hovered
    ToolTip.text: root.tooltip
    ToolTip.delay: 500
}
