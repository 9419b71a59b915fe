import QtQuick
import Tavik.Views

// No hits for the keyword.
Item {
    id: view
    objectName: "search-empty"
    property string keyword

    implicitHeight: column.implicitHeight + 90

    Column {
        id: column
        y: 90
        width: parent.width
        spacing: 14
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            radius: 36
            color: "#1AF1F1F1"
            IconGlyph {
                anchors.centerIn: parent
                glyph: Icons.movieSearch
                size: 36
                color: Theme.textDim
            }
        }
        Text {
            objectName: "search-empty-message"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "没有找到“" + view.keyword + "”的相关视频，建议更换搜索词"
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 15
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "换个关键词试试"
            textFormat: Text.PlainText
            color: Theme.accent
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }
}
