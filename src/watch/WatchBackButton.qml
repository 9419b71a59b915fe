import QtQuick
import Tavik.Views
import Tavik.Watch

// "返回": brighter, on a faint background, while hovered.
Item {
    id: root
    signal tapped()

    implicitWidth: content.implicitWidth + 20
    implicitHeight: 34

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: hover.hovered ? "#14FFFFFF" : "#00FFFFFF"
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 4
        opacity: hover.hovered ? 1 : 0.8
        Behavior on opacity { NumberAnimation { duration: 120 } }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: PlayerGlyphs.back
            font.family: IconFonts.material
            font.pixelSize: 16
            color: "white"
            textFormat: Text.PlainText
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "返回"
            font.pixelSize: 15
            color: "white"
            textFormat: Text.PlainText
        }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: root.tapped()
    }
}
