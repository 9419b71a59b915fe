pragma ComponentBehavior: Bound

import QtQuick
import Tavik.Watch

// The decoding modes, two to a row. A tap chooses a mode, the one in force too.
Column {
    id: root
    property string decodeMode: "auto"
    signal select(string mode)

    spacing: 4

    Repeater {
        model: SettingsPanelRules.decodeModeRows()
        delegate: Row {
            id: gridRow
            required property var modelData
            width: root.width
            height: 28
            spacing: 4
            Repeater {
                model: gridRow.modelData
                delegate: DecodeModeButton {
                    required property var modelData
                    objectName: "player-settings-decode-" + modelData.mode
                    width: (gridRow.width - gridRow.spacing) / 2
                    height: gridRow.height
                    label: modelData.label
                    selected: modelData.mode === root.decodeMode
                    onTapped: root.select(modelData.mode)
                }
            }
        }
    }
}
