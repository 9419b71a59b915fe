pragma ComponentBehavior: Bound

import QtQuick
import Tavik.Watch

// The episodes of the selected line as 46 × 46 cells, as many columns as
// fit with 10 px between them (12 px between rows).
Grid {
    id: grid
    objectName: "episode-grid"
    property var cells: []
    signal selected(string part)

    columns: SidePanelViews.episodeColumns(width)
    columnSpacing: 10
    rowSpacing: 12

    Repeater {
        model: grid.cells
        delegate: EpisodeCell {
            required property var modelData
            required property int index
            objectName: "episode-cell-" + index
            label: modelData.label
            selected: modelData.selected
            vip: modelData.vip
            onTapped: grid.selected(modelData.name)
        }
    }
}
