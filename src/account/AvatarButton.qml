import QtQuick

// Its child with the click cursor; a click anywhere on it runs the action.
Item {
    id: button
    default property alias content: holder.data
    signal tapped()

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: button.tapped()
    }
}
