import QtQuick
import Tavik.Views

// "导  演：" and its value, cut after `maxLines` lines.
Item {
    id: row
    property string label
    property string value
    property int maxLines: 1

    implicitHeight: 5 + Math.max(labelText.implicitHeight, valueText.implicitHeight)

    Text {
        id: labelText
        y: 5
        text: row.label
        textFormat: Text.PlainText
        color: Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    Text {
        id: valueText
        objectName: "detail-info-value"
        y: 5
        anchors.left: labelText.right
        anchors.right: parent.right
        text: row.value
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: row.maxLines
        elide: Text.ElideRight
        color: Theme.iconIdle
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
}
