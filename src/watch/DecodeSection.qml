import QtQuick
import Tavik.Watch

// Decoding: the mode grid and the decode reminder switch.
Column {
    id: root
    property string decodeMode: "auto"
    property bool reminderOn: true
    signal reminderChanged(bool on)
    signal modeSelected(string mode)

    DecodeModeGrid {
        width: parent.width
        decodeMode: root.decodeMode
        onSelect: mode => root.modeSelected(mode)
    }
    Item {
        width: 1
        height: 4
    }
    PlayerSettingsToggleRow {
        objectName: "player-settings-reminder-row"
        width: parent.width
        label: "解码提醒"
        onTapped: root.reminderChanged(!root.reminderOn)
        ToggleSwitch {
            objectName: "player-settings-reminder-switch"
            value: root.reminderOn
            onToggled: on => root.reminderChanged(on)
        }
    }
}
