import QtQuick
import Tavik.Views

// A text link as narrow as its content, accent-coloured under the pointer,
// with an optional trailing icon; a click anywhere on it calls tapped.
Item {
    id: link
    property string text
    property string icon
    property real iconSize: 14
    // 0: the text's own line height.
    property real lineHeight: 0
    // The width the link may take at most (0: no bound); the text shrinks
    // with an ellipsis.
    property real maxWidth: 0
    // The icon points the other way in right-to-left text.
    property bool mirrorIcon: false
    // The link's only state of its own.
    property bool hovered: false
    signal tapped()

    readonly property color tint: link.hovered ? Theme.accent : Theme.textDim
    readonly property real iconRoom: link.icon.length > 0 ? 4 + link.iconSize : 0

    implicitWidth: label.implicitWidth + iconRoom
    implicitHeight: Math.max(label.height, link.icon.length > 0 ? link.iconSize : 0)
    width: link.maxWidth > 0 ? Math.min(implicitWidth, link.maxWidth) : implicitWidth
    height: implicitHeight

    Text {
        id: label
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(0, link.width - link.iconRoom)
        text: link.text
        textFormat: Text.PlainText
        color: link.tint
        font.family: Theme.fontFamily
        font.pixelSize: 14
        lineHeightMode: link.lineHeight > 0 ? Text.FixedHeight : Text.ProportionalHeight
        lineHeight: link.lineHeight > 0 ? link.lineHeight : 1.0
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    IconGlyph {
        id: glyph
        anchors.verticalCenter: parent.verticalCenter
        x: label.width + 4
        visible: link.icon.length > 0
        glyph: link.icon
        size: link.iconSize
        color: link.tint
        transform: Scale {
            origin.x: glyph.width / 2
            xScale: link.mirrorIcon && glyph.LayoutMirroring.enabled ? -1 : 1
        }
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: link.hovered = hovered
    }
    TapHandler {
        onTapped: link.tapped()
    }
}
