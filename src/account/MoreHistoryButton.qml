import QtQuick
import Tavik.Views

// "查看更多记录": the whole history on the mine page.
Rectangle {
    id: button
    signal tapped()

    height: 32
    radius: height / 2
    color: Theme.accent
    Accessible.name: "查看更多记录"
    Accessible.role: Accessible.Button

    Text {
        anchors.centerIn: parent
        text: "查看更多记录"
        textFormat: Text.PlainText
        color: "#FFFFFF"
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: button.tapped()
    }
}
