import QtQuick
import Tavik.Account
import Tavik.Views

// A round tick box: accent-filled with a white check mark when checked, an
// empty ring otherwise.
Rectangle {
    property bool checked: false

    width: 14
    height: 14
    radius: 7
    color: checked ? Theme.accent : "transparent"
    border.width: checked ? 0 : 1
    border.color: Theme.textDim

    IconGlyph {
        anchors.centerIn: parent
        visible: parent.checked
        glyph: AccountIcons.check
        size: 12
        color: "#FFFFFF"
    }
}
