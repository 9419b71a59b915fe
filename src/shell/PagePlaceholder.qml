import QtQuick
import Tavik.Shell
import Tavik.Views

// Stands in for a page that is not built yet: its name, centred.
Item {
    id: page
    objectName: "page-placeholder"
    property MainShellState shell
    property contentSlice content

    Text {
        anchors.centerIn: parent
        text: page.content.pageName
        textFormat: Text.PlainText
        color: Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: 20
    }
}
