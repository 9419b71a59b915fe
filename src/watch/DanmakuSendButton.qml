import QtQuick
import Tavik.Views

// "发送" at the end of the danmaku input. It looks the same enabled or not
// until hovered; only an enabled one takes taps, shows the hand and lightens.
Rectangle {
    id: root
    property bool active: false
    signal tapped()

    implicitWidth: 46
    implicitHeight: 24
    radius: height / 2
    color: root.active && hover.hovered ? "#FF7A80" : Theme.accent
    Accessible.name: "发送"
    Accessible.role: Accessible.Button

    Text {
        anchors.centerIn: parent
        text: "发送"
        color: "white"
        font.pixelSize: 12
        textFormat: Text.PlainText
    }
    HoverHandler {
        id: hover
        cursorShape: root.active ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    TapHandler {
        enabled: root.active
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: root.tapped()
    }
}
