import QtQuick
import Tavik.Catalog
import Tavik.Views

// One hot title: its rank and name; faintly lit under the pointer.
Item {
    id: row
    // From 0.
    property int rank: 0
    property string title
    property bool hovered: false
    signal tapped()

    implicitHeight: 38

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: row.hovered ? "#14F1F1F1" : "#00F1F1F1"
        Behavior on color { ColorAnimation { duration: 120 } }
    }
    HotSearchRankBadge {
        id: badge
        x: 8
        anchors.verticalCenter: parent.verticalCenter
        index: row.rank
    }
    Text {
        anchors.left: badge.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: row.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: if (row.hovered !== hovered) row.hovered = hovered
    }
    TapHandler {
        onTapped: row.tapped()
    }
}
