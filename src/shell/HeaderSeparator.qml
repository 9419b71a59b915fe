import QtQuick

// The short divider between the user area and the settings pop-up.
Item {
    implicitWidth: 17
    implicitHeight: 24
    Rectangle {
        x: 8
        width: 1
        height: 24
        color: "#40F1F1F1"
    }
}
