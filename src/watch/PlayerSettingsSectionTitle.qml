import QtQuick

// A small dimmed heading of the settings panel.
Text {
    height: 24
    verticalAlignment: Text.AlignVCenter
    color: "#8CFFFFFF"
    font.pixelSize: 12
    elide: Text.ElideRight
    maximumLineCount: 1
    textFormat: Text.PlainText
}
