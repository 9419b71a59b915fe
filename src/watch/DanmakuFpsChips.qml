pragma ComponentBehavior: Bound

import QtQuick
import Tavik.Danmaku
import Tavik.Watch

// The three render frame-rate chips, equally wide: 30, 60 and no limit.
Row {
    id: chips
    property int limit: 0
    signal chosen(int fps)

    spacing: 10

    Repeater {
        model: DanmakuBarRules.fpsChips(chips.limit)
        delegate: DanmakuOptionChip {
            required property var modelData
            objectName: "danmaku-fps-chip-" + modelData.value
            width: (chips.width - 2 * chips.spacing) / 3
            label: modelData.label
            selected: modelData.selected
            onTapped: chips.chosen(modelData.value)
        }
    }
}
