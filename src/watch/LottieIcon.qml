import QtQuick
import Qt.labs.lottieqt
import Tavik.Watch

// A Lottie animation of the player at size × size, loaded once; until it is
// loaded, or when it cannot be, the SVG icon of the same role is shown.
Item {
    id: root
    property string animation: ""
    property string fallbackIcon: ""
    property real size: 24
    property color color: "white"
    // The animation shows its last frame until play() runs it once from the start.
    readonly property bool loaded: lottie.status === LottieAnimation.Ready
    readonly property bool failed: lottie.status === LottieAnimation.Error

    function play() {
        if (loaded)
            lottie.gotoAndPlay(0)
    }
    function showLastFrame() {
        if (loaded)
            lottie.gotoAndStop(lottie.endFrame)
    }

    implicitWidth: size
    implicitHeight: size

    LottieAnimation {
        id: lottie
        objectName: "lottie-" + root.animation
        anchors.centerIn: parent
        width: root.size
        height: root.size
        visible: root.loaded
        source: root.animation !== "" ? PlayerAssets.lottie(root.animation) : ""
        autoPlay: false
        loops: 1
        onStatusChanged: {
            if (status === LottieAnimation.Ready)
                root.showLastFrame()
        }
    }
    PlayerSvgIcon {
        objectName: "lottie-fallback-" + root.fallbackIcon
        anchors.centerIn: parent
        name: root.fallbackIcon
        size: root.size
        color: root.color
        visible: !root.loaded
    }
}
