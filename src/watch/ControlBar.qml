pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Tavik.Watch

// The strip of controls along the bottom of the player: the seek bar over
// the control row, on a gradient that darkens towards the bottom. It holds
// no state: it builds from the player's notifiers and hands every action to
// its owner through the signals below, one per callback of the player.
// What the row shows depends on its width (ControlBarRules.layoutFor).
Item {
    id: bar
    objectName: "player-control-bar"
    required property PlayerUiNotifiers ui
    // The page has a next part; without one the next button is inert.
    property bool hasNext: false
    // The comment being typed; it belongs to the player view.
    property DanmakuInputController danmakuInput: null
    readonly property controlBarLayout layout: ControlBarRules.layoutFor(row.width)
    readonly property seekBarInputs seek: ControlBarRules.seekBarInputs(ui.position)

    signal popoverOpenChanged(bool open)
    signal playPause()
    signal next()
    signal seekUpdate(real ms)
    signal seekEnd(real ms)
    signal volumeChanged(real volume, bool immediate)
    signal toggleMute()
    signal speedSelected(real speed)
    // The quality menu's choice: the key of a published option.
    signal qualityKeySelected(string optionKey)
    signal danmakuToggle()
    signal danmakuColor(int color)
    signal danmakuAreaPercent(int percent)
    signal danmakuFontSize(real size)
    signal danmakuSpeed(int speed)
    signal danmakuOpacityPercent(int percent)
    signal danmakuFpsLimit(int fps)
    signal externalDanmakuReload()
    signal externalDanmakuSettings()
    signal externalDanmakuDisable()
    signal introSkipChanged(introSkipSetting setting)
    signal skipIntroNow()
    signal decodeModeSelected(string mode)
    signal decodeReminderChanged(bool on)
    signal enhanceModeSelected(string mode)
    // A text field of a panel gave the keyboard up: the player's shortcuts take it back.
    signal shortcutFocusWanted()
    signal toggleFullscreen()
    signal sendDanmaku()

    height: 180

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0218; color: "#00000000" }
            GradientStop { position: 1.0; color: "#FF000000" }
        }
    }

    // One panel at a time among the bar's popovers.
    PopoverGroup { id: popovers }

    UiStateSelector { id: qualitySlice; source: bar.ui; slice: "qualityMenu" }
    UiStateSelector { id: speedSlice; source: bar.ui; slice: "speedMenu" }
    UiStateSelector { id: enhanceSlice; source: bar.ui; slice: "enhanceMenu" }
    UiStateSelector { id: volumeSlice; source: bar.ui; slice: "volume" }
    UiStateSelector { id: settingsSlice; source: bar.ui; slice: "settingsMenu" }
    UiStateSelector { id: fullscreenSlice; source: bar.ui; slice: "fullscreen" }
    UiStateSelector { id: danmakuSlice; source: bar.ui; slice: "danmakuBar" }

    // From the seek bar down, presses between the controls stay with the
    // bar; the gradient above the seek bar is still the video's.
    Item {
        objectName: "player-control-bar-shield"
        y: 86 + seekBar.y
        width: parent.width
        height: parent.height - y
        PressShield {}
    }
    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 86
        anchors.bottomMargin: 4
        spacing: 0

        Item { Layout.fillHeight: true }
        SeekBar {
            id: seekBar
            objectName: "player-seek-bar"
            Layout.fillWidth: true
            playedFraction: bar.seek.playedFraction
            bufferedFraction: bar.seek.bufferedFraction
            durationMs: bar.seek.durationMs
            onSeekUpdate: ms => bar.seekUpdate(ms)
            onSeekEnd: ms => bar.seekEnd(ms)
        }
        Item { Layout.preferredHeight: 4 }
        // The control row; its width after the padding decides what shows.
        // Rows (not a layout) place the groups: they follow their children's
        // visibility even when it changed while the bar was hidden.
        Item {
            id: row
            objectName: "player-control-row"
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.preferredHeight: 36
            Layout.fillHeight: false

            Row {
                id: leftGroup
                height: parent.height
                PlayPauseButton {
                    objectName: "player-play-pause"
                    playing: bar.ui.flags.playing
                    onTapped: bar.playPause()
                }
                NextEpisodeButton {
                    objectName: "player-next-part"
                    available: bar.hasNext
                    onTapped: bar.next()
                }
                Item {
                    visible: bar.layout.showTime
                    width: 8
                    height: 1
                }
                Text {
                    objectName: "player-time"
                    visible: bar.layout.showTime
                    anchors.verticalCenter: parent.verticalCenter
                    width: 112
                    text: ControlBarRules.formatControlBarTime(bar.ui.position.positionSeconds) + " / "
                          + ControlBarRules.formatControlBarTime(bar.ui.position.durationSeconds)
                    color: "white"
                    font: ControlBarRules.barFont(13)
                    maximumLineCount: 1
                    textFormat: Text.PlainText
                }
            }
            // The middle: the danmaku input, or empty space.
            Item {
                anchors.left: leftGroup.right
                anchors.right: rightGroup.left
                height: parent.height
                Item {
                    objectName: "player-danmaku-input"
                    visible: bar.layout.showDanmakuInput
                    anchors.centerIn: parent
                    width: Math.min(506, parent.width)
                    height: parent.height
                    DanmakuBar {
                        objectName: "danmaku-bar"
                        anchors.fill: parent
                        anchors.leftMargin: 20
                        anchors.rightMargin: 12
                        input: bar.danmakuInput
                        group: popovers
                        danmakuOn: danmakuSlice.value.danmakuEnabled
                        rgb: danmakuSlice.value.danmakuColor
                        areaPercent: danmakuSlice.value.danmakuAreaPercent
                        fontSize: danmakuSlice.value.danmakuFontSize
                        speed: danmakuSlice.value.danmakuSpeed
                        opacityPercent: danmakuSlice.value.danmakuOpacityPercent
                        fpsLimit: danmakuSlice.value.danmakuFpsLimit
                        externalOn: danmakuSlice.value.externalDanmakuEnabled
                        externalBusy: danmakuSlice.value.externalDanmakuBusy
                        externalLabel: danmakuSlice.value.externalDanmakuLabel
                        externalDetail: danmakuSlice.value.externalDanmakuDetail
                        onToggle: bar.danmakuToggle()
                        onColorChosen: rgb => bar.danmakuColor(rgb)
                        onAreaChosen: percent => bar.danmakuAreaPercent(percent)
                        onFontSizeChosen: size => bar.danmakuFontSize(size)
                        onSpeedChosen: speed => bar.danmakuSpeed(speed)
                        onOpacityChosen: percent => bar.danmakuOpacityPercent(percent)
                        onFpsLimitChosen: fps => bar.danmakuFpsLimit(fps)
                        onManageExternal: bar.externalDanmakuSettings()
                        onDisableExternal: bar.externalDanmakuDisable()
                        onPopoverOpenChanged: open => bar.popoverOpenChanged(open)
                        onSend: bar.sendDanmaku()
                    }
                }
            }
            Row {
                id: rightGroup
                anchors.right: parent.right
                height: parent.height
                PopoverMenu {
                    objectName: "player-quality-menu"
                    visible: bar.layout.showQuality
                    group: popovers
                    title: qualitySlice.value.note
                    menuWidth: 144
                    options: ControlBarMenus.qualityOptions(qualitySlice.value)
                    onOpenChanged: open => bar.popoverOpenChanged(open)
                    onSelected: value => bar.qualityKeySelected(value)
                    QualityMenuAnchor {
                        label: qualitySlice.value.qualityLabel
                        isVip: ControlBarMenus.hasVipOptionSelected(qualitySlice.value)
                    }
                }
                PopoverMenu {
                    objectName: "player-speed-menu"
                    visible: bar.layout.showSpeed
                    group: popovers
                    title: "倍速"
                    menuWidth: 96
                    options: ControlBarMenus.speedOptions(speedSlice.value.playbackSpeed)
                    onOpenChanged: open => bar.popoverOpenChanged(open)
                    onSelected: value => bar.speedSelected(value)
                    MenuAnchorLabel {
                        label: ControlBarMenus.speedAnchorLabel(speedSlice.value.playbackSpeed)
                        active: speedSlice.value.playbackSpeed !== 1
                    }
                }
                PopoverMenu {
                    objectName: "player-enhance-menu"
                    visible: bar.layout.showEnhance
                    group: popovers
                    title: "画质增强"
                    menuWidth: 112
                    options: ControlBarMenus.enhanceOptions(enhanceSlice.value.enhanceMode)
                    onOpenChanged: open => bar.popoverOpenChanged(open)
                    onSelected: value => {
                        const mode = ControlBarMenus.enhanceChoice(value, enhanceSlice.value.enhanceMode)
                        if (mode !== "")
                            bar.enhanceModeSelected(mode)
                    }
                    MenuAnchorLabel {
                        label: ControlBarMenus.enhanceModeLabel(enhanceSlice.value.enhanceMode)
                        active: enhanceSlice.value.enhanceMode !== "off"
                    }
                }
                PlayerSettingsMenu {
                    objectName: "player-settings-menu"
                    group: popovers
                    skipEnabled: settingsSlice.value.introSkip.enabled
                    skipSeconds: settingsSlice.value.introSkip.seconds
                    decodeMode: settingsSlice.value.decodeMode
                    decodeGuideAvailable: settingsSlice.value.decodeGuideAvailable
                    decodeGuideDismissed: settingsSlice.value.decodeGuideDismissed
                    onOpenChanged: open => bar.popoverOpenChanged(open)
                    onIntroSkipEdited: setting => bar.introSkipChanged(setting)
                    onSkipIntroNow: bar.skipIntroNow()
                    onDecodeModeSelected: mode => bar.decodeModeSelected(mode)
                    onDecodeReminderChanged: on => bar.decodeReminderChanged(on)
                    onFieldReleased: bar.shortcutFocusWanted()
                }
                // A click mutes or restores; hovering opens the slider.
                ControlBarPopover {
                    objectName: "player-volume-control"
                    visible: bar.layout.showVolume
                    group: popovers
                    label: "音量"
                    tapOpens: false
                    offset: Qt.point(0, -10)
                    panelWidth: 54
                    implicitWidth: 36
                    onTapped: bar.toggleMute()
                    onOpenChanged: open => bar.popoverOpenChanged(open)
                    panelData: [
                        VolumeSlider {
                            volume: volumeSlice.value.volume
                            onChanged: value => bar.volumeChanged(value, false)
                        }
                    ]
                    HoverAnimatedIcon {
                        anchors.centerIn: parent
                        visible: !(volumeSlice.value.volume <= 0)
                        animation: "volume"
                        iconName: "volume"
                        size: 23
                    }
                    ControlBarIconBox {
                        objectName: "player-volume-muted-icon"
                        anchors.centerIn: parent
                        visible: volumeSlice.value.volume <= 0
                        iconName: "volume_muted_nofilter"
                        iconSize: 23
                        boxSize: 36
                    }
                }
                Item {
                    objectName: "player-fullscreen"
                    implicitWidth: 36
                    implicitHeight: 36
                    AnimatedIconButton {
                        anchors.fill: parent
                        visible: !fullscreenSlice.value.fullscreen
                        animation: "full"
                        iconName: "fullscreen"
                        tooltip: "全屏"
                        size: 23
                        onTapped: bar.toggleFullscreen()
                    }
                    ExitFullscreenButton {
                        anchors.fill: parent
                        visible: fullscreenSlice.value.fullscreen
                        onTapped: bar.toggleFullscreen()
                    }
                }
            }
        }
    }
}
