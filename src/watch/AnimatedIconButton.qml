import QtQuick
import QtQuick.Controls
import Tavik.Watch

// A 36 × 36 button whose icon animation plays once each time the pointer
// enters; brighter while hovered. The SVG icon stands in for the animation.
Item {
    id: root
    property string animation: ""
    property string iconName: ""
    property string tooltip: ""
    property real size: 23
    signal tapped()

    implicitWidth: 36
    implicitHeight: 36

    LottieIcon {
        id: icon
        anchors.centerIn: parent
        animation: root.animation
        fallbackIcon: root.iconName
        size: root.size
        opacity: hover.hovered ? 1 : 0.85
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: {
            if (hovered)
                icon.play()
        }
    }
    TapHandler {
        // Taken on press, so the player's tap layer underneath never sees it.
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: root.tapped()
    }
    ToolTip.visible: hover.hovered && root.tooltip !== ""
    ToolTip.text: root.tooltip
    ToolTip.delay: 500
}
