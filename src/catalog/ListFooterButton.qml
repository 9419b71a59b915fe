import QtQuick
import Tavik.Views

// A centred pill under a list, accent-tinted under the pointer.
Item {
    id: footer
    property string label
    // The button's only state of its own.
    property bool hovered: false
    signal tapped()

    implicitHeight: pill.height + 28
    height: implicitHeight

    Rectangle {
        id: pill
        objectName: "list-footer-pill"
        anchors.centerIn: parent
        width: text.implicitWidth + 48
        height: 36
        radius: 18
        color: footer.hovered ? "#33FF585F" : Theme.hairline
        border.width: 1
        border.color: footer.hovered ? Theme.accent : "transparent"

        Text {
            id: text
            anchors.centerIn: parent
            text: footer.label
            textFormat: Text.PlainText
            color: footer.hovered ? Theme.accent : Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        HoverHandler {
            cursorShape: Qt.PointingHandCursor
            onHoveredChanged: footer.hovered = hovered
        }
        TapHandler {
            onTapped: footer.tapped()
        }
    }
}
