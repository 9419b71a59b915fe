import QtQuick
import Tavik.Views

// The outlined "注册" box; under the pointer it brightens and lifts by 1.
Item {
    id: button
    property string label: "注册"
    readonly property bool hovered: hover.hovered
    signal tapped()

    implicitHeight: 42
    Accessible.name: label
    Accessible.role: Accessible.Button

    Rectangle {
        width: parent.width
        height: parent.height
        y: button.hovered ? -1 : 0
        radius: 10
        color: button.hovered ? "#1FF1F1F1" : "#0AF1F1F1"
        border.width: 1
        border.color: button.hovered ? "#80F1F1F1" : "#40F1F1F1"
        Behavior on y {
            NumberAnimation { duration: 200 }
        }
        Behavior on color {
            ColorAnimation { duration: 200 }
        }
        Behavior on border.color {
            ColorAnimation { duration: 200 }
        }
        Text {
            anchors.centerIn: parent
            text: button.label
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 15
        }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: button.tapped()
    }
}
