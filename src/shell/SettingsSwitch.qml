import QtQuick
import Tavik.Views

// An on/off switch: accent with the knob at the right when on, grey with the
// knob at the left when off. A click asks for the opposite value.
Rectangle {
    id: toggle
    property bool value: false
    property bool interactive: true
    signal changeRequested(bool value)

    implicitWidth: 40
    implicitHeight: 22
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: value ? Theme.accent : "#5F6368"
    opacity: interactive ? 1.0 : 0.5
    Accessible.role: Accessible.CheckBox
    Accessible.checked: value

    Behavior on color {
        ColorAnimation {
            duration: 160
        }
    }
    Rectangle {
        width: 18
        height: 18
        radius: 9
        y: 2
        x: toggle.value ? toggle.width - width - 2 : 2
        color: "#FFFFFF"
        Behavior on x {
            NumberAnimation {
                duration: 160
            }
        }
    }
    // A MouseArea takes the press for itself, so a row header beneath does
    // not take the same click.
    MouseArea {
        anchors.fill: parent
        cursorShape: toggle.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: {
            if (toggle.interactive)
                toggle.changeRequested(!toggle.value);
        }
    }
}
