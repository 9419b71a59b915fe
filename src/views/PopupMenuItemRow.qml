import QtQuick
import QtQuick.Layouts
import Tavik.Views

// One entry of a drop-down menu. Every row keeps the same height: the last
// one draws its bottom line transparent.
Item {
    id: row
    property string icon
    property string label
    property bool showDot: false
    property bool isLast: false
    signal tapped()

    implicitWidth: content.implicitWidth + 40
    implicitHeight: content.implicitHeight + 30 + 1
    Accessible.name: label
    Accessible.role: Accessible.MenuItem

    RowLayout {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        anchors.topMargin: 15
        spacing: 0
        IconGlyph {
            visible: row.icon.length > 0
            glyph: row.icon
            size: 22
            color: Theme.text
        }
        Item {
            visible: row.icon.length > 0
            implicitWidth: 12
        }
        Text {
            Layout.fillWidth: true
            // A row without icon (the last of a menu, say) reads centred.
            horizontalAlignment: row.icon.length > 0 ? Text.AlignLeft : Text.AlignHCenter
            text: row.label
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: row.icon.length > 0 ? Theme.text : Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Rectangle {
            visible: row.showDot
            implicitWidth: 8
            implicitHeight: 8
            radius: 4
            color: Theme.accent
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        height: 1
        color: row.isLast ? "transparent" : Theme.hairline
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: row.tapped()
    }
}
