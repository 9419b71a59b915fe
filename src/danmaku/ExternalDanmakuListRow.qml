import QtQuick
import Tavik.Views

// A row of a dialog pane: title, subtitle and, at the right, the badge;
// a selected row is tinted in the accent colour. The whole row takes taps.
Rectangle {
    id: row
    property string title
    property string subtitle
    property string badge
    property bool selected: false
    signal tapped()

    implicitHeight: texts.implicitHeight + 20
    radius: 8
    color: selected ? "#26FF585F" : hover.hovered ? "#14F1F1F1" : "#0AF1F1F1"
    border.width: 1
    border.color: selected ? "#99FF585F" : "#14F1F1F1"

    Column {
        id: texts
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 24 - (badgeText.visible ? badgeText.implicitWidth + 10 : 0)
        spacing: 3
        Text {
            width: parent.width
            text: row.title
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 13
            wrapMode: Text.Wrap
            maximumLineCount: 4
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            visible: row.subtitle !== ""
            text: row.subtitle
            textFormat: Text.PlainText
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 12
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
    Text {
        id: badgeText
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        visible: row.badge !== ""
        text: row.badge
        textFormat: Text.PlainText
        color: Theme.accent
        font.family: Theme.fontFamily
        font.pixelSize: 12
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: row.tapped()
    }
}
