import QtQuick
import Tavik.Views

// The running client's version under the update panel.
Text {
    property string line
    objectName: "update-client-version"
    text: line
    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignHCenter
    height: implicitHeight
    color: "#80F1F1F1"
    font.family: Theme.fontFamily
    font.pixelSize: 12
}
