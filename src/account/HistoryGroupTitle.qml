import QtQuick
import Tavik.Views

// "今天" or "更早" above its entries.
Text {
    topPadding: 6
    bottomPadding: 4
    textFormat: Text.PlainText
    color: Theme.textDim
    font.family: Theme.fontFamily
    font.pixelSize: 13
    font.weight: Font.DemiBold
}
