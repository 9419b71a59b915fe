import QtQuick
import Tavik.Shell
import Tavik.Views

// The note of a failed settings save, at the bottom of the window over every
// page and dialog. It takes no input: the pages under it stay usable.
Rectangle {
    id: toast
    objectName: "settings-save-failed-toast"
    readonly property SaveFailureToast notice: SaveFailureToast {}

    visible: notice.shown
    radius: 8
    color: "#E6000000"
    border.color: "#FF8686"
    border.width: 1
    width: label.implicitWidth + 32
    height: label.implicitHeight + 18

    Text {
        id: label
        objectName: "settings-save-failed-text"
        anchors.centerIn: parent
        text: toast.notice.message
        color: Theme.text
        font.pixelSize: 14
        textFormat: Text.PlainText
    }
}
