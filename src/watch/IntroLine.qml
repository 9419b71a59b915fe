import QtQuick
import Tavik.Views

// One line of the introduction: a heading and its value, left-aligned.
Text {
    property string heading: ""
    property string value: ""

    text: heading + value
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    lineHeight: 1.3
    color: Theme.text
    font.pixelSize: 13
}
