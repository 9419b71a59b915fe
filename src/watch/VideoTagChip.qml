import QtQuick
import Tavik.Watch

// The score in gold on a faint gold chip.
Rectangle {
    id: chip
    property string text: ""

    implicitWidth: caption.implicitWidth + 14
    implicitHeight: 22
    radius: 4
    color: "#26F7B84B"

    Text {
        id: caption
        objectName: chip.objectName + "-text"
        anchors.centerIn: parent
        text: chip.text
        textFormat: Text.PlainText
        color: SidePanelStyle.scoreGold
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
}
