import QtQuick
import Tavik.Views

// A small icon and label under a comment; accent while active.
Row {
    id: action
    property string icon: ""
    property string label: ""
    property bool active: false
    property bool hasAction: false
    signal tapped()

    spacing: 4
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: action.icon
        font.family: IconFonts.material
        font.pixelSize: 14
        color: action.active ? Theme.accent : Theme.textMuted
    }
    Text {
        objectName: action.objectName + "-label"
        anchors.verticalCenter: parent.verticalCenter
        text: action.label
        textFormat: Text.PlainText
        color: action.active ? Theme.accent : Theme.textMuted
        font.pixelSize: 12
    }
    HoverHandler {
        cursorShape: action.hasAction ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    TapHandler {
        enabled: action.hasAction
        onTapped: action.tapped()
    }
}
