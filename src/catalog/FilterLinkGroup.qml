import QtQuick
import Tavik.Catalog
import Tavik.Views

// A group of the quick-filter bar: its title with "全部", then its items in
// wrapping lines, each in a box of itemWidth.
Column {
    id: group
    property string title
    property var items: []
    property real itemWidth: 60
    signal all()
    signal chosen(string item)

    spacing: 10

    Row {
        spacing: 15

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: group.title
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        HoverLink {
            objectName: group.objectName + "-all"
            anchors.verticalCenter: parent.verticalCenter
            text: "全部"
            icon: CatalogIcons.chevronRight
            iconSize: 16
            mirrorIcon: true
            onTapped: group.all()
        }
    }
    Flow {
        id: flow
        // Each cell carries the 14 px after it; the last one of a line may
        // reach past the edge by that much.
        width: group.width + 14

        Repeater {
            model: group.items
            // Delegates see this file's ids; the 6.4 lint cannot tell.
            // qmllint disable unqualified
            delegate: Item {
                id: cell
                required property string modelData
                required property int index
                // 14 px between items and 5 px between lines.
                width: group.itemWidth + 14
                height: link.height + 5

                HoverLink {
                    id: link
                    objectName: group.objectName + "-item-" + cell.index
                    maxWidth: group.itemWidth
                    lineHeight: 16
                    text: cell.modelData
                    onTapped: group.chosen(cell.modelData)
                }
            }
            // qmllint enable unqualified
        }
    }
}
