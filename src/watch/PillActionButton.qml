import QtQuick
import Tavik.Views

// The small accent button at the end of a status pill ("续播").
Rectangle {
    id: button
    property string label: ""
    property bool enabled: true
    signal activated()

    radius: height / 2
    color: tap.hovered ? "#FF6F75" : Theme.accent
    opacity: enabled ? 1 : 0.5
    implicitWidth: caption.implicitWidth + 20
    implicitHeight: 24

    Text {
        id: caption
        anchors.centerIn: parent
        text: button.label
        color: "white"
        font.pixelSize: 12
        font.bold: true
        textFormat: Text.PlainText
    }
    HoverHandler {
        id: tap
        cursorShape: button.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
    // Taken on press, so the player's tap layer underneath never sees it.
    TapHandler {
        enabled: button.enabled
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: button.activated()
    }
}
