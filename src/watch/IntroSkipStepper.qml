import QtQuick
import Tavik.Views
import Tavik.Watch

// The intro length: minus 10, the seconds field, plus 10, and the unit.
Row {
    id: root
    property int seconds: 90
    readonly property Item field: field
    signal minus()
    signal plus()
    signal typed(int value)
    signal fieldReleased()

    spacing: 6
    height: 22

    StepperButton {
        objectName: "player-settings-intro-minus"
        anchors.verticalCenter: parent.verticalCenter
        glyph: IconFonts.materialGlyph(0xF00F1, "\u2212")
        onTapped: root.minus()
    }
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 50
        height: 22
        radius: 4
        color: "transparent"
        border.width: 1
        border.color: "#33FFFFFF"
        IntroSecondsField {
            id: field
            anchors.centerIn: parent
            height: parent.height
            seconds: root.seconds
            onCommitted: value => root.typed(value)
            onReleased: root.fieldReleased()
        }
    }
    StepperButton {
        objectName: "player-settings-intro-plus"
        anchors.verticalCenter: parent.verticalCenter
        glyph: IconFonts.materialGlyph(0xF537, "+")
        onTapped: root.plus()
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: "秒"
        color: "#B3FFFFFF"
        font.pixelSize: 12
        textFormat: Text.PlainText
    }
}
