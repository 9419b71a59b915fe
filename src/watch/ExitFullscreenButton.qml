import QtQuick
import Tavik.Views
import Tavik.Watch

// Leaves fullscreen: the icon font's "minimize" glyph, slightly larger and
// brighter while hovered.
Item {
    id: root
    signal tapped()

    implicitWidth: 36
    implicitHeight: 36

    Text {
        anchors.centerIn: parent
        text: PlayerGlyphs.exitFullscreen
        font.family: IconFonts.lucide
        font.pixelSize: 22
        color: "white"
        textFormat: Text.PlainText
        opacity: hover.hovered ? 1 : 0.85
        scale: hover.hovered ? 1.1 : 1
        Behavior on opacity { NumberAnimation { duration: 120 } }
        Behavior on scale { NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        // Taken on press, so the player's tap layer underneath never sees it.
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: root.tapped()
    }
}
