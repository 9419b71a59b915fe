import QtQuick
import Tavik.Views
import Tavik.Watch

// The episode order: "倒序" in the line's own order, "正序" in the accent
// while reversed; the label names the order a tap gives.
Row {
    id: toggle
    objectName: "episode-sort-toggle"
    property bool descending: false
    readonly property string label: descending ? "正序" : "倒序"
    signal tapped()

    spacing: 2
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: SidePanelStyle.sortOrder
        font.family: IconFonts.material
        font.pixelSize: 16
        color: toggle.descending ? Theme.accent : Theme.textMuted
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: toggle.label
        textFormat: Text.PlainText
        color: toggle.descending ? Theme.accent : Theme.textMuted
        font.pixelSize: 12
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: toggle.tapped()
    }
}
