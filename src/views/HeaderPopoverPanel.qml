import QtQuick
import Tavik.Views

// The card every header pop-up is shown in: a small arrow pointing up at the
// anchor and, below it, the card with its shadow, at most 520 px high. The
// content is one item as tall as it wants to be; a taller one scrolls itself.
Item {
    id: panel
    property real padding: 0
    // Without an inset the arrow is centred; with one it sits that far from
    // the right edge.
    property bool hasArrowInset: false
    property real arrowInset: 0
    default property alias content: body.data
    readonly property alias hovered: hover.hovered

    readonly property real contentHeight: body.children.length > 0 ? body.children[0].implicitHeight : 0

    implicitWidth: 180
    implicitHeight: 8 + card.height

    HoverHandler {
        id: hover
    }
    PopoverArrowPainter {
        objectName: "popover-arrow"
        width: 16
        height: 8
        x: panel.hasArrowInset ? panel.width - 16 - panel.arrowInset : (panel.width - 16) / 2
        color: Theme.background
    }
    CardShadow {
        x: card.x - margin
        y: card.y - margin
        width: card.width + 2 * margin
        height: card.height + 2 * margin
    }
    Rectangle {
        id: card
        objectName: "popover-card"
        y: 8
        width: panel.width
        height: Math.min(520, panel.contentHeight + 2 * panel.padding)
        radius: 10
        color: Theme.background
        clip: true

        Item {
            id: body
            x: panel.padding
            y: panel.padding
            width: Math.max(0, card.width - 2 * panel.padding)
            height: Math.max(0, card.height - 2 * panel.padding)
        }
    }
}
