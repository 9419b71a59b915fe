import QtQuick
import Tavik.Views
import Tavik.Watch

// An icon above a label. Disabled: grey, the "forbidden" cursor, taps do
// nothing. Otherwise the icon is in the accent colour while active.
Item {
    id: button
    property string icon: ""
    property string label: ""
    property bool disabled: false
    property bool active: false
    property bool hasAction: false
    readonly property bool usable: !disabled && hasAction
    signal tapped()

    implicitHeight: 52

    Column {
        anchors.centerIn: parent
        spacing: 4
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: button.icon
            font.family: IconFonts.material
            font.pixelSize: 22
            color: button.disabled ? SidePanelStyle.disabled
                : (button.active ? Theme.accent : Theme.text)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: button.label
            textFormat: Text.PlainText
            color: button.disabled ? SidePanelStyle.disabled : Theme.textMuted
            font.pixelSize: 12
        }
    }
    HoverHandler {
        cursorShape: button.disabled ? Qt.ForbiddenCursor : (button.usable ? Qt.PointingHandCursor : Qt.ArrowCursor)
    }
    TapHandler {
        enabled: button.usable
        onTapped: button.tapped()
    }
}
