import QtQuick
import Tavik.Shell

// Stands in for the header bar: its background at the shell's opacity.
Rectangle {
    id: bar
    objectName: "header-placeholder"
    property MainShellState shell
    property headerSlice slice

    color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, bar.slice.headerOpacity)

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 24
        anchors.verticalCenter: parent.verticalCenter
        text: "Norrow"
        textFormat: Text.PlainText
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 18
        font.weight: Font.DemiBold
    }
}
