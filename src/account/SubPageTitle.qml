import QtQuick
import Tavik.Views

// A sub-page's title: gold and larger when highlighted, else dimmed.
Text {
    property bool highlighted: false
    textFormat: Text.PlainText
    color: highlighted ? Theme.vipGold : Theme.textDim
    font.family: Theme.fontFamily
    font.pixelSize: highlighted ? 24 : 20
    font.weight: Font.DemiBold
}
