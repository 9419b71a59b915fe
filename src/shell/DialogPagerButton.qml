import QtQuick
import Tavik.Views

// A 220 × 40 paging button: accent when primary, a faint grey otherwise,
// dimmed and inert when disabled.
Rectangle {
    id: button
    property string label
    property bool primary: false
    property bool disabled: false
    signal tapped()

    implicitWidth: 220
    implicitHeight: 40
    width: implicitWidth
    height: implicitHeight
    radius: 8
    color: primary ? Theme.accent : "#14101828"
    opacity: disabled ? 0.4 : 1.0
    Accessible.name: label
    Accessible.role: Accessible.Button

    Text {
        anchors.centerIn: parent
        text: button.label
        textFormat: Text.PlainText
        color: button.primary ? "#FFFFFF" : "#101828"
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    HoverHandler {
        cursorShape: button.disabled ? Qt.ArrowCursor : Qt.PointingHandCursor
    }
    TapHandler {
        enabled: !button.disabled
        onTapped: button.tapped()
    }
}
