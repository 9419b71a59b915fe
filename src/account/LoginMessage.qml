import QtQuick
import Tavik.Views

// The message line under the login forms: accent, at most two lines.
Text {
    textFormat: Text.PlainText
    color: Theme.accent
    font.family: Theme.fontFamily
    font.pixelSize: 13
    wrapMode: Text.Wrap
    maximumLineCount: 2
    elide: Text.ElideRight
    horizontalAlignment: Text.AlignHCenter
}
