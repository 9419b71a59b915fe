import QtQuick
import Tavik.Views

// The accent pill: an optional icon and a label, centred. As wide as its
// content unless given a width. No hover or pressed effect.
Rectangle {
    id: button
    property string label
    property string icon
    signal tapped()

    implicitWidth: content.implicitWidth + 36
    implicitHeight: 40
    radius: 27
    color: Theme.accent
    Accessible.name: label
    Accessible.role: Accessible.Button

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 5
        IconGlyph {
            anchors.verticalCenter: parent.verticalCenter
            visible: button.icon.length > 0
            glyph: button.icon
            size: 20
            color: "#FFFFFF"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: button.tapped()
    }
}
