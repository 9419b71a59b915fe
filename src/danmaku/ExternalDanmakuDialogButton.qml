import QtQuick
import Tavik.Views

// A pill-shaped button of the outside-comment dialog, 34 px high: accent
// when primary, light otherwise; without an action it is dim and inert.
Rectangle {
    id: button
    property string label
    property bool primary: false
    // False: the button has no action now.
    property bool actionable: true
    property real buttonWidth: 0
    signal tapped()

    implicitWidth: buttonWidth > 0 ? buttonWidth : caption.implicitWidth + 32
    implicitHeight: 34
    radius: height / 2
    color: !actionable ? Theme.disabledFill
           : primary ? (hover.hovered ? "#FF6F75" : Theme.accent)
           : (hover.hovered ? "#2EF1F1F1" : "#1FF1F1F1")
    opacity: actionable ? 1.0 : 0.6
    Accessible.name: label
    Accessible.role: Accessible.Button

    Text {
        id: caption
        anchors.centerIn: parent
        text: button.label
        textFormat: Text.PlainText
        color: button.primary && button.actionable ? "white" : Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }
    HoverHandler {
        id: hover
        cursorShape: button.actionable ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    TapHandler {
        enabled: button.actionable
        onTapped: button.tapped()
    }
}
