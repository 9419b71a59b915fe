import QtQuick
import Tavik.Views

// A text centred on its disc: the signed-out "登录" or the viewer's initial.
Text {
    property real size: 40
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    width: size
    height: size
    font.family: Theme.fontFamily
    font.weight: Font.Bold
    maximumLineCount: 1
    elide: Text.ElideRight
    textFormat: Text.PlainText
}
