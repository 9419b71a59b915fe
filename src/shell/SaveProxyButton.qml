import QtQuick
import Tavik.Views

// The pill that saves the proxy: accent and clickable when enabled, faded
// and inert when not.
Rectangle {
    id: button
    property string label
    property bool interactive: true
    signal tapped()

    implicitWidth: text.implicitWidth + 32
    implicitHeight: 34
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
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
        id: text
        anchors.centerIn: parent
        text: button.label
        textFormat: Text.PlainText
        color: "#FFFFFF"
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }
    HoverHandler {
        cursorShape: button.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    TapHandler {
        enabled: button.interactive
        onTapped: button.tapped()
    }
}
