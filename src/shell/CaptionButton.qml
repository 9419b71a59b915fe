import QtQuick
import Tavik.Shell
import Tavik.Views

// One of the header's window buttons: minimise, maximise (the restore icon
// while the window is maximised) or close. Red under the pointer for close,
// grey for the others.
Item {
    id: button
    property int kind: CaptionButtonState.Minimize
    readonly property bool maximized: caption.maximized
    readonly property alias hovered: hover.hovered
    readonly property string glyph: kind === CaptionButtonState.Minimize ? Icons.minimize
                                  : kind === CaptionButtonState.Close ? Icons.close
                                  : caption.maximized ? Icons.restore : Icons.maximize

    implicitWidth: kind === CaptionButtonState.Close ? 40 : 38
    implicitHeight: 38
    Accessible.role: Accessible.Button
    Accessible.name: kind === CaptionButtonState.Minimize ? "最小化"
                   : kind === CaptionButtonState.Close ? "关闭"
                   : caption.maximized ? "还原" : "最大化"

    CaptionButtonState {
        id: caption
        kind: button.kind
    }
    Rectangle {
        anchors.fill: parent
        radius: 6
        color: !hover.hovered ? "#00000000"
             : button.kind === CaptionButtonState.Close ? "#E5484D" : "#33F1F1F1"
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    IconGlyph {
        objectName: "caption-glyph"
        anchors.centerIn: parent
        glyph: button.glyph
        size: button.kind === CaptionButtonState.Maximize ? 16 : 20
        color: hover.hovered ? "#FFFFFF" : Theme.iconIdle
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: caption.activate(button)
    }
}
