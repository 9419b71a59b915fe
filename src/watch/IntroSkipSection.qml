import QtQuick
import Tavik.Watch

// Automatic intro skipping of the title: the switch, the length with its
// stepper, "立即跳过" and the presets. Every change of the length also
// turns skipping on.
Column {
    id: root
    property bool skipEnabled: false
    property int skipSeconds: 90
    readonly property Item secondsField: stepper.field
    signal edited(introSkipSetting setting)
    signal skipNow()
    signal fieldReleased()

    PlayerSettingsToggleRow {
        objectName: "player-settings-intro-row"
        width: parent.width
        label: "自动跳过片头"
        onTapped: root.edited(SettingsPanelRules.toggled(root.skipSeconds, !root.skipEnabled))
        ToggleSwitch {
            objectName: "player-settings-intro-switch"
            value: root.skipEnabled
            onToggled: on => root.edited(SettingsPanelRules.toggled(root.skipSeconds, on))
        }
    }
    PlayerSettingsSectionTitle {
        width: parent.width
        text: "片头时长"
    }
    Item {
        width: parent.width
        height: 28
        IntroSkipStepper {
            id: stepper
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            seconds: root.skipSeconds
            onMinus: root.edited(SettingsPanelRules.stepped(root.skipSeconds, -10))
            onPlus: root.edited(SettingsPanelRules.stepped(root.skipSeconds, 10))
            onTyped: value => root.edited(SettingsPanelRules.chosen(value))
            onFieldReleased: root.fieldReleased()
        }
        SkipIntroNowButton {
            objectName: "player-settings-skip-now"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            onTapped: root.skipNow()
        }
    }
    Item {
        width: 1
        height: 8
    }
    IntroSkipPresets {
        width: parent.width
        seconds: root.skipSeconds
        skipOn: root.skipEnabled
        onSelect: seconds => root.edited(SettingsPanelRules.chosen(seconds))
    }
}
