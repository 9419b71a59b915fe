import QtQuick
import Tavik.Views

// The channel bar's last entry after its list failed: asks again on a click.
Item {
    id: item
    objectName: "channel-load-failed"
    signal retry()

    implicitWidth: row.implicitWidth + 40
    implicitHeight: row.implicitHeight + 16
    width: Math.min(implicitWidth, parent ? parent.width : implicitWidth)
    height: implicitHeight

    Row {
        id: row
        x: 20
        y: 8
        spacing: 6

        IconGlyph {
            anchors.verticalCenter: parent.verticalCenter
            glyph: Icons.warning
            size: 16
            color: Theme.errorRed
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "频道加载失败"
            textFormat: Text.PlainText
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }
    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: item.retry()
    }
}
