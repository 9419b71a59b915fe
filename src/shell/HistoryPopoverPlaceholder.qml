import QtQuick
import Tavik.Shell
import Tavik.Views

// Stands in for the signed-in viewer's history list in the header's pop-up.
Item {
    id: panel
    objectName: "history-popover-placeholder"
    property MainShellState shell
    property Item hoverPopup

    implicitHeight: 300

    Text {
        anchors.centerIn: parent
        text: "暂无更多历史记录"
        textFormat: Text.PlainText
        color: Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
}
