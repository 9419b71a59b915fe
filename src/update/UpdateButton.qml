import QtQuick
import Tavik.Views

// A 210 × 44 pill: accent and clickable when enabled, faded and inert when not.
Rectangle {
    id: button
    property string label
    property bool interactive: true
    signal tapped()

    width: 210
    height: 44
    radius: 22
    color: Theme.accent
    opacity: interactive ? 1.0 : 0.45
    Accessible.name: label
    Accessible.role: Accessible.Button
    Behavior on opacity {
        NumberAnimation {
            duration: 140
        }
    }
    Text {
        anchors.centerIn: parent
        text: button.label
        textFormat: Text.PlainText
        color: "#FFFFFF"
        font.family: Theme.fontFamily
        font.pixelSize: 15
    }
    HoverHandler {
        cursorShape: button.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    TapHandler {
        enabled: button.interactive
        onTapped: button.tapped()
    }
}
