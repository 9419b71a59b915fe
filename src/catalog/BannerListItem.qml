import QtQuick
import Tavik.Views

// One banner in the carousel's list: its name and, when selected, its
// summary on an accent glow. Pointing at it selects it; a click opens it.
Item {
    id: item
    property videoView video
    property bool selected: false
    signal pointed()
    signal tapped()

    implicitHeight: column.height + 20
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        visible: item.selected
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0.0; color: "#99FF585F" }
            GradientStop { position: 1.0; color: "#00FF585F" }
        }
    }
    Column {
        id: column
        x: 16
        y: 10
        width: item.width - 32
        spacing: 5

        Text {
            objectName: "banner-list-name"
            width: parent.width
            text: item.video.name
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: item.selected ? 600 : 400
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "banner-list-summary"
            width: parent.width
            visible: item.selected
            text: item.video.summary
            textFormat: Text.PlainText
            color: "#B3F1F1F1"
            font.family: Theme.fontFamily
            font.pixelSize: 12
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
        onHoveredChanged: {
            if (hovered)
                item.pointed()
        }
    }
    TapHandler {
        onTapped: item.tapped()
    }
}
