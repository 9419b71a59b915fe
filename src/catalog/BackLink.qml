import QtQuick
import Tavik.Views

// "返回" above the search results and the filter page.
Item {
    id: link
    objectName: "back-link"
    signal back()

    implicitWidth: row.implicitWidth
    implicitHeight: Math.max(row.implicitHeight, 28)

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        IconGlyph {
            id: arrow
            anchors.verticalCenter: parent.verticalCenter
            glyph: Icons.arrowBack
            size: 18
            color: Theme.iconIdle
            // Points the way back in right-to-left text too.
            transform: Scale {
                origin.x: 9
                xScale: arrow.LayoutMirroring.enabled ? -1 : 1
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "返回"
            textFormat: Text.PlainText
            color: Theme.iconIdle
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: link.back()
    }
}
