import QtQuick
import Tavik.Watch

// An icon that plays its animation once each time the pointer enters; the
// SVG icon stands in until the animation is loaded, or when it cannot be.
// The pointer's shape is left to the region around it.
Item {
    id: root
    property string animation: ""
    property string iconName: ""
    property real size: 23
    property bool mergePaths: false
    readonly property bool hovered: hover.hovered

    implicitWidth: size
    implicitHeight: size

    LottieIcon {
        id: icon
        anchors.centerIn: parent
        animation: root.animation
        fallbackIcon: root.iconName
        size: root.size
    }
    HoverHandler {
        id: hover
        onHoveredChanged: {
            if (hovered)
                icon.play()
        }
    }
}
