import QtQuick
import QtQuick.Controls
import Qt.labs.lottieqt
import Tavik.Watch

// Play/pause: the sign of what a tap does, the pause sign while playing and
// the triangle while paused. The pair of animations, each named by the
// change it shows ("pauseToPlay": from paused to playing, ending on the pause
// sign), the one that ends on the current state shown at its last frame and
// played once whenever the playing flag changes. Until both are loaded, or
// when one cannot be, the SVG icon of the same sign. No hover effect.
Item {
    id: root
    property bool playing: false
    // What a tap does.
    readonly property string tooltip: playing ? "暂停" : "播放"
    signal tapped()

    readonly property bool pairLoaded: toPlay.status === LottieAnimation.Ready
                                       && toPause.status === LottieAnimation.Ready

    implicitWidth: 36
    implicitHeight: 36

    // While playing "pauseToPlay" stands (it ends on the pause sign), while
    // paused "playToPause". The one to show is read from `playing` itself:
    // a binding on it may not have followed yet when this handler runs, and
    // the animation then started would be the hidden one, leaving the shown
    // one on a frame it never drew.
    function showCurrent(animate: bool) {
        if (!pairLoaded)
            return
        const shown = playing ? toPlay : toPause
        if (animate) {
            shown.gotoAndPlay(0)
            settle.interval = Math.ceil(1000 * (shown.endFrame - shown.startFrame) / Math.max(1, shown.frameRate)) + 250
            settle.restart()
        } else {
            shown.gotoAndStop(shown.endFrame)
        }
    }
    // Restarting an animation that already stands on its last frame races
    // the animation's render thread: now and then a frame it waits for never
    // comes, and it stops on an empty picture until the next change. Once
    // the play should be over, the shown one is put on its last frame, which
    // the thread renders afresh.
    Timer {
        id: settle
        objectName: "play-pause-settle"
        onTriggered: root.showCurrent(false)
    }
    onPlayingChanged: showCurrent(true)
    // Both stand on their last frame from the start, so whichever shows
    // first has a picture even before it has played.
    onPairLoadedChanged: {
        if (!pairLoaded)
            return
        toPlay.gotoAndStop(toPlay.endFrame)
        toPause.gotoAndStop(toPause.endFrame)
    }

    LottieAnimation {
        id: toPlay
        objectName: "lottie-pauseToPlay"
        anchors.centerIn: parent
        width: 24
        height: 24
        visible: root.pairLoaded && root.playing
        source: PlayerAssets.lottie("pauseToPlay")
        autoPlay: false
        loops: 1
    }
    LottieAnimation {
        id: toPause
        objectName: "lottie-playToPause"
        anchors.centerIn: parent
        width: 24
        height: 24
        visible: root.pairLoaded && !root.playing
        source: PlayerAssets.lottie("playToPause")
        autoPlay: false
        loops: 1
    }
    PlayerSvgIcon {
        objectName: "play-pause-fallback"
        anchors.centerIn: parent
        visible: !root.pairLoaded
        name: root.playing ? "pause" : "play"
        size: 24
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        // Taken on press, so the player's tap layer underneath never sees it.
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: root.tapped()
    }
    ToolTip.visible: hover.hovered
    ToolTip.text: root.tooltip
    ToolTip.delay: 500
}
