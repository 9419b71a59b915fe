import QtQuick
import Tavik.Danmaku
import Tavik.Watch

// The player of the watch page: the video and, above it, the tap layer, the
// danmaku layer, the buffering box, the paused icon, the control bar, the
// decoding guide and the status toasts, in that order. The controls and the
// pointer hide 2.5 s after the last activity while the video plays.
Item {
    id: view
    required property WatchPageController controller
    property bool covered: false
    readonly property PlayerSession session: playerSession
    readonly property PlayerUiNotifiers ui: playerSession.notifiers
    readonly property bool idle: ui.flags.playing && !ui.flags.buffering && !ui.flags.completed
                                 && !ui.controlsVisible
    // The danmaku renderer's slot; the renderer follows the published slice.
    readonly property Item danmakuSlot: danmakuLayer
    readonly property UiStateSelector danmakuSlice: danmakuSelector
    readonly property PlayerDanmakuActions danmaku: danmakuActions

    objectName: controller ? controller.playerKey : "player-"
    clip: true

    PlayerSession {
        id: playerSession
        controller: view.controller
        covered: view.covered
        shortcuts: shortcuts
        onShortcutFocusRequested: focusLater.restart()
    }

    // What the danmaku bar's choices do, and the comment being typed.
    PlayerDanmakuActions {
        id: danmakuActions
        session: playerSession
    }

    // After the frame that follows the request.
    Timer {
        id: focusLater
        interval: 0
        onTriggered: playerSession.restoreShortcutFocus(shortcuts)
    }

    // The pointer region: the cursor shape and the pointer's presence.
    // The scene re-sends a hover at the resting pointer whenever a frame
    // changes what lies under it; only a pointer that moved is activity.
    HoverHandler {
        id: pointer
        property real lastX: -1
        property real lastY: -1
        cursorShape: view.idle ? Qt.BlankCursor : Qt.ArrowCursor
        onHoveredChanged: playerSession.setPointerInside(hovered)
        onPointChanged: {
            if (!hovered || (point.position.x === lastX && point.position.y === lastY))
                return
            lastX = point.position.x
            lastY = point.position.y
            playerSession.handlePointerActivity(lastX, lastY)
        }
    }
    FocusScope {
        id: shortcuts
        objectName: "player-shortcuts"
        anchors.fill: parent
        focus: true
        Component.onCompleted: forceActiveFocus()
        // Its keys go to the session, which is handed this node above.

        // 1. The video, on its own black where there is no picture.
        VideoSurface {
            id: surface
            objectName: "player-video-surface"
            anchors.fill: parent
            controller: playerSession.videoController
            backgroundColor: "black"
            firstFrameTimeout: 12000
            onTimedOut: playerSession.onFirstFrameTimeout()
        }
        // 2. A tap anywhere plays or pauses.
        Item {
            objectName: "player-tap-layer"
            anchors.fill: parent
            TapHandler {
                onTapped: playerSession.togglePlayPause()
            }
        }
        // 3. The bullet comments; they never take the pointer.
        Item {
            id: danmakuLayer
            objectName: "player-danmaku-layer"
            anchors.fill: parent
            enabled: false
            UiStateSelector {
                id: danmakuSelector
                source: view.ui
                slice: "danmakuLayer"
            }
            DanmakuLayer {
                objectName: "player-danmaku-renderer"
                anchors.fill: parent
                player: playerSession.playerState
            }
        }
        // 4. Buffering or finished.
        BufferingOverlay {
            anchors.centerIn: parent
            visible: buffering || completed
            buffering: view.ui.flags.buffering
            completed: view.ui.flags.completed
        }
        // 5. Paused.
        PlayerSvgIcon {
            objectName: "player-paused-icon"
            anchors.right: parent.right
            anchors.rightMargin: 34
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 62
            name: "state_play"
            size: 64
            enabled: false
            visible: !view.ui.flags.playing && !view.ui.flags.buffering && !view.ui.flags.completed
        }
        // 6. The controls.
        ControlBar {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            visible: view.ui.controlsVisible
            ui: view.ui
            hasNext: playerSession.hasNext
            onPopoverOpenChanged: open => playerSession.setControlsPopoverOpen(open)
            onPlayPause: playerSession.togglePlayPause()
            onNext: playerSession.requestNextEpisode()
            onSeekUpdate: ms => playerSession.queueSeekFromBar(ms)
            onSeekEnd: ms => playerSession.finishSeekFromBar(ms)
            onQualityKeySelected: key => playerSession.switchQuality(key)
            onSpeedSelected: speed => playerSession.setPlaybackSpeed(speed)
            onEnhanceModeSelected: mode => playerSession.applyEnhanceMode(mode)
            onVolumeChanged: (volume, immediate) => playerSession.setVolume(volume, immediate)
            onToggleMute: playerSession.toggleMute()
            onToggleFullscreen: playerSession.toggleFullscreen()
            danmakuInput: danmakuActions.input
            onDanmakuToggle: danmakuActions.toggleDanmaku()
            onDanmakuColor: color => danmakuActions.setDanmakuColor(color)
            onDanmakuAreaPercent: percent => danmakuActions.setDanmakuArea(percent)
            onDanmakuFontSize: size => danmakuActions.setDanmakuFontSize(size)
            onDanmakuSpeed: speed => danmakuActions.setDanmakuSpeed(speed)
            onDanmakuOpacityPercent: percent => danmakuActions.setDanmakuOpacity(percent)
            onDanmakuFpsLimit: fps => danmakuActions.setDanmakuFpsLimit(fps)
            onExternalDanmakuReload: danmakuActions.reloadExternalDanmaku()
            onExternalDanmakuSettings: danmakuActions.openExternalDanmakuDialog()
            onExternalDanmakuDisable: danmakuActions.disableExternalDanmaku()
            onSendDanmaku: danmakuActions.sendLocalDanmaku()
            onIntroSkipChanged: setting => playerSession.changeIntroSkip(setting)
            onSkipIntroNow: playerSession.skipIntro()
            onDecodeReminderChanged: on => playerSession.setDecodeReminderEnabled(on)
            onDecodeModeSelected: mode => playerSession.applyDecodeMode(mode)
            onShortcutFocusWanted: focusLater.restart()
            HoverHandler {
                onHoveredChanged: playerSession.setPointerOnControls(hovered)
            }
        }
        // 7. The one-time decoding guide.
        DecodeGuideCard {
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 166
            visible: decodeGuideSelector.value.decodeGuideVisible
            onCloseRequested: playerSession.closeDecodeGuide()
            UiStateSelector {
                id: decodeGuideSelector
                source: view.ui
                slice: "decodeGuide"
            }
        }
        // 8. Toasts and the resume offer, seen only with the controls.
        StatusOverlay {
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 102
            width: Math.min(560, parent.width - 40)
            visible: view.ui.controlsVisible && (message !== "" || view.ui.toast.resumePromptVisible)
            message: view.ui.toast.message
            error: view.ui.toast.error
            resumeText: view.ui.toast.resumePromptVisible
                        ? "上次看到 " + playerSession.formatPlaybackTime(view.ui.toast.resumeSeconds) + "，自动续播？"
                        : ""
            onResume: playerSession.resumeFromPrompt()
        }
    }
    // Sees every press on the player first, also the ones a control or a
    // panel keeps, and lets each through to the layers below.
    Item {
        anchors.fill: parent
        PointHandler {
            acceptedButtons: Qt.AllButtons
            grabPermissions: PointerHandler.ApprovesTakeOverByAnything
            onActiveChanged: {
                if (!active)
                    return
                playerSession.restoreShortcutFocus(shortcuts)
                playerSession.handlePointerActivity(point.position.x, point.position.y)
            }
            onPointChanged: {
                if (active)
                    playerSession.handlePointerActivity(point.position.x, point.position.y)
            }
        }
    }
}
