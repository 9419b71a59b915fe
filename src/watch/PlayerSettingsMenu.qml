import QtQuick
import Tavik.Watch

// The control bar's settings menu: the gear (with its dot while the
// decoding guide is due) and a popover with the intro-skip and decoding
// settings. Skipping now and choosing a mode close the popover first; the
// intro-skip changes and the reminder switch leave it open.
ControlBarPopover {
    id: menu
    // The title's intro skip.
    property bool skipEnabled: false
    property int skipSeconds: 90
    property string decodeMode: "auto"
    property bool decodeGuideAvailable: false
    property bool decodeGuideDismissed: false
    signal introSkipEdited(introSkipSetting setting)
    signal skipIntroNow()
    signal decodeModeSelected(string mode)
    signal decodeReminderChanged(bool on)
    // The seconds field gave the keyboard up.
    signal fieldReleased()

    label: SettingsPanelRules.settingsTooltip(decodeGuideAvailable)
    offset: Qt.point(0, -8)
    panelWidth: 276
    implicitWidth: 36
    onPanelPressed: scenePosition => content.pressedAt(scenePosition)
    panelData: [
        PlayerPopoverPanel {
            panelWidth: 276
            leftPadding: 10
            topPadding: 8
            rightPadding: 10
            bottomPadding: 10
            radius: 8
            PlayerSettingsPanel {
                id: content
                width: parent.width
                skipEnabled: menu.skipEnabled
                skipSeconds: menu.skipSeconds
                decodeMode: menu.decodeMode
                decodeGuideDismissed: menu.decodeGuideDismissed
                onIntroSkipEdited: setting => menu.introSkipEdited(setting)
                onSkipNow: {
                    menu.closePopoverNow()
                    menu.skipIntroNow()
                }
                onModeSelected: mode => {
                    menu.closePopoverNow()
                    menu.decodeModeSelected(mode)
                }
                onReminderChanged: on => menu.decodeReminderChanged(on)
                onFieldReleased: menu.fieldReleased()
            }
        }
    ]
    PlayerSettingsIcon {
        anchors.centerIn: parent
        showDot: menu.decodeGuideAvailable
    }
}
