import QtQuick
import Qt5Compat.GraphicalEffects
import Tavik.Views

// Tells the viewer once where the decoding settings are.
Item {
    id: card
    objectName: "player-decode-guide"
    signal closeRequested()

    implicitWidth: Math.min(460, row.implicitWidth + 28)
    implicitHeight: row.implicitHeight + 20

    RectangularGlow {
        anchors.fill: box
        glowRadius: 8
        spread: 0.1
        cornerRadius: box.radius + glowRadius
        color: "#66000000"
    }
    Rectangle {
        id: box
        anchors.fill: parent
        radius: 10
        color: "#E6202326"
        border.color: "#26FFFFFF"
        border.width: 1
    }
    PressShield {}
    Row {
        id: row
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10

        PlayerSvgIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "hint"
            size: 18
            color: Theme.accent
        }
        Text {
            width: Math.min(implicitWidth, 460 - 28 - 18 - 18 - 20)
            anchors.verticalCenter: parent.verticalCenter
            text: "卡顿或只有声音没画面时，可在设置里切换 CPU 或硬解器。"
            color: "white"
            font.pixelSize: 13
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        PlayerSvgIcon {
            objectName: "player-decode-guide-close"
            anchors.verticalCenter: parent.verticalCenter
            name: "close"
            size: 18
            color: closeHover.hovered ? "white" : "#B3FFFFFF"
            HoverHandler {
                id: closeHover
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                gesturePolicy: TapHandler.ReleaseWithinBounds
                onTapped: card.closeRequested()
            }
        }
    }
}
