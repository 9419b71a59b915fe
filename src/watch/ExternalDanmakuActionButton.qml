import QtQuick

// A text button of the outside-comment row.
Item {
    id: root
    property string label: ""
    signal tapped()

    implicitWidth: caption.implicitWidth + 16
    implicitHeight: 24

    Rectangle {
        anchors.fill: parent
        radius: 5
        color: hover.hovered ? "#33FFFFFF" : "#1AFFFFFF"
    }
    Text {
        id: caption
        anchors.centerIn: parent
        text: root.label
        color: hover.hovered ? "white" : "#FF7A80"
        font.pixelSize: 12
        textFormat: Text.PlainText
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: root.tapped()
    }
}
