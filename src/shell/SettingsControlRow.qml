import QtQuick
import Tavik.Views

// A settings row of one header line: icon, title and a trailing control.
Rectangle {
    id: row
    property string icon
    property string title
    default property alias trailing: trailingHolder.data

    implicitHeight: 52
    height: implicitHeight
    radius: 8
    color: Theme.surface

    IconGlyph {
        id: glyph
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        glyph: row.icon
        size: 20
        color: Theme.iconIdle
    }
    Text {
        anchors.left: glyph.right
        anchors.leftMargin: 12
        anchors.right: trailingHolder.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    Item {
        id: trailingHolder
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
