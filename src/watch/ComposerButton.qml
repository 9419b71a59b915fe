import QtQuick
import Tavik.Views
import Tavik.Watch

// A small pill of the composer: accent-filled when primary, faint grey
// otherwise; dimmed without an action.
Rectangle {
    id: button
    property string label: ""
    property bool primary: false
    property bool hasAction: true
    signal tapped()

    implicitWidth: caption.implicitWidth + 28
    implicitHeight: 28
    radius: height / 2
    color: primary ? Theme.accent : SidePanelStyle.field
    opacity: hasAction ? 1 : 0.5

    Text {
        id: caption
        anchors.centerIn: parent
        text: button.label
        textFormat: Text.PlainText
        color: "#FFFFFF"
        font.pixelSize: 12
    }
    HoverHandler {
        cursorShape: button.hasAction ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    TapHandler {
        enabled: button.hasAction
        onTapped: button.tapped()
    }
}
