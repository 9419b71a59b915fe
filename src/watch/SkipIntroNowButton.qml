import QtQuick

// "立即跳过": skips to the intro length now.
Rectangle {
    id: root
    readonly property bool hovered: hover.hovered
    signal tapped()

    implicitWidth: label.implicitWidth + 20
    implicitHeight: 24
    radius: 4
    color: root.hovered ? "#40FFFFFF" : "#26FFFFFF"
    Behavior on color { ColorAnimation { duration: 100 } }

    Text {
        id: label
        anchors.centerIn: parent
        text: "立即跳过"
        color: root.hovered ? "white" : "#E5E9EF"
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
