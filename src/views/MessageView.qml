import QtQuick
import Tavik.Views

// An empty-state message, centred inside its padding.
Item {
    id: view
    property string message

    implicitWidth: label.implicitWidth + 200
    implicitHeight: label.implicitHeight + 132

    Text {
        id: label
        anchors.fill: parent
        anchors.leftMargin: 170
        anchors.topMargin: 92
        anchors.rightMargin: 30
        anchors.bottomMargin: 40
        text: view.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: Theme.defaultTextSize
    }
}
