pragma ComponentBehavior: Bound

import QtQuick
import Tavik.Watch

// Three equal chips for 60, 90 and 120 s; one is selected only while
// automatic skipping is on and its length is the one in force.
Row {
    id: root
    property int seconds: 90
    property bool skipOn: false
    signal select(int seconds)

    height: 28
    spacing: 10

    Repeater {
        model: SettingsPanelRules.presets()
        delegate: IntroPresetChip {
            required property int modelData
            objectName: "player-settings-intro-preset-" + modelData
            width: (root.width - 2 * root.spacing) / 3
            height: root.height
            seconds: modelData
            selected: root.skipOn && root.seconds === modelData
            onTapped: root.select(modelData)
        }
    }
}
