import QtQuick
import Tavik.Views

// One glyph of the icon font at a pixel size, in a square box.
Text {
    property string glyph
    property int size: 22

    text: glyph
    width: size
    height: size
    font.family: Theme.iconFontFamily
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
}
