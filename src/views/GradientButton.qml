import QtQuick
import Tavik.Views

// The primary button of forms: full width, a diagonal accent gradient, and a
// lift with a glow under the pointer. `enabled: false` stands for a button
// without an action: grey, no hover, basic cursor, taps ignored.
Item {
    id: button
    property string label
    readonly property bool hovered: hover.hovered && button.enabled
    signal tapped()

    implicitWidth: caption.implicitWidth + 48
    implicitHeight: 42
    Accessible.name: label
    Accessible.role: Accessible.Button

    Item {
        id: box
        // Anchored, not bound to the button's size: a dialog torn down
        // re-evaluates bindings after its ids are gone.
        anchors.fill: parent
        transform: Translate {
            y: button.hovered ? -1 : 0
            Behavior on y {
                NumberAnimation { duration: 200 }
            }
        }

        GlowGradientBox {
            id: face
            objectName: "gradient-face"
            anchors.fill: parent
            anchors.margins: -face.inset
            inset: 32
            radius: 10
            fillProgress: button.enabled ? 1 : 0
            glow: button.hovered ? 1 : 0
            Behavior on fillProgress {
                NumberAnimation { duration: 200 }
            }
            Behavior on glow {
                NumberAnimation { duration: 200 }
            }
        }
        Text {
            id: caption
            anchors.centerIn: parent
            text: button.label
            textFormat: Text.PlainText
            color: "#FFFFFF"
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.DemiBold
            font.letterSpacing: 1.0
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
