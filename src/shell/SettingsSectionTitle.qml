import QtQuick
import Tavik.Views

// The name of a settings section, as a small heading.
Text {
    property string title
    text: title
    textFormat: Text.PlainText
    height: implicitHeight + 14
    topPadding: 6
    color: Theme.textMuted
    font.family: Theme.fontFamily
    font.pixelSize: 13
    font.weight: Font.DemiBold
}
