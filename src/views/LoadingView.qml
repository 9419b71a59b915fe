import QtQuick
import Tavik.Views

// The loading state of a page or panel.
Item {
    implicitHeight: 260
    implicitWidth: label.implicitWidth

    Text {
        id: label
        anchors.centerIn: parent
        text: "Loading..."
        textFormat: Text.PlainText
        color: Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: Theme.defaultTextSize
    }
}
