import QtQuick

// A 30 px square icon button whose icon brightens under the pointer. The
// label is carried for accessibility but not shown.
Item {
    id: button
    property url icon
    property string label
    signal tapped()

    implicitWidth: 30
    implicitHeight: 30
    Accessible.name: label
    Accessible.role: Accessible.Button

    Image {
        anchors.centerIn: parent
        width: 22
        height: 22
        sourceSize.width: 44
        sourceSize.height: 44
        source: button.icon
        fillMode: Image.PreserveAspectFit
        opacity: hover.hovered ? 1.0 : 0.75
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: button.tapped()
    }
}
