import QtQuick
import Tavik.Catalog
import Tavik.Views

// One row of the filter page: an optional title, then its choices in a
// wrapping line; the chip whose value is `selected` is highlighted.
Row {
    id: row
    // Names the row's chips: "filter-chip-<key>-<value>".
    property string key
    property string title
    property string selected
    property var options: []
    signal chosen(string value)

    objectName: "filter-row-" + row.key

    Item {
        width: row.title.length > 0 ? 20 : 0
        height: 1
    }
    Text {
        width: 62
        visible: row.title.length > 0
        height: 34
        verticalAlignment: Text.AlignVCenter
        text: row.title
        textFormat: Text.PlainText
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
    Flow {
        width: Math.max(0, row.width - (row.title.length > 0 ? 82 : 0))

        Repeater {
            model: row.options
            // Delegates see this file's ids; the 6.4 lint cannot tell.
            // qmllint disable unqualified
            delegate: FilterChip {
                required property filterOption modelData
                objectName: "filter-chip-" + row.key + "-" + modelData.value
                option: modelData
                selected: modelData.value === row.selected
                onTapped: row.chosen(modelData.value)
            }
            // qmllint enable unqualified
        }
    }
}
