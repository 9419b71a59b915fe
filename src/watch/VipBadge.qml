import QtQuick

// A small gold tag reading "VIP".
Rectangle {
    implicitWidth: text.implicitWidth + 8
    implicitHeight: 14
    radius: 3
    color: "#F5C46B"
    Text {
        id: text
        anchors.centerIn: parent
        text: "VIP"
        color: "#3A2500"
        font.pixelSize: 9
        font.bold: true
        textFormat: Text.PlainText
    }
}
