import QtQuick
import Tavik.Shell
import Tavik.Views

// Stands in for the channel rail: the title of the shown page as its one tab.
Item {
    id: bar
    objectName: "channel-bar-placeholder"
    property MainShellState shell
    property channelBarSlice slice

    Text {
        x: 20
        y: 8
        text: bar.slice.title
        textFormat: Text.PlainText
        color: Theme.accent
        font.family: Theme.fontFamily
        font.pixelSize: 16
    }
}
