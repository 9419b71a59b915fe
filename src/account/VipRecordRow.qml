import QtQuick
import Tavik.Views

// A row of the VIP records table: three cells sharing the width 4 : 3 : 3.
Rectangle {
    id: row
    property string first
    property string second
    property string third
    property bool header: false
    property bool striped: false
    readonly property real inner: width - 80
    readonly property color lineColor: header ? "#665B3820" : Theme.background

    implicitHeight: Math.max(header ? 70 : 58, cells.implicitHeight + 26)
    height: implicitHeight
    radius: 8
    color: header ? Theme.vipGold : (striped ? "#26F1F1F1" : "transparent")

    Row {
        id: cells
        x: 40
        anchors.verticalCenter: parent.verticalCenter
        Text {
            width: row.inner * 0.4
            anchors.verticalCenter: parent.verticalCenter
            text: row.first
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: row.header ? "#5B3820" : "#BFF1F1F1"
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: row.header ? Font.DemiBold : Font.Normal
        }
        Repeater {
            model: [row.second, row.third]
            Item {
                id: cell
                required property string modelData
                width: row.inner * 0.3 // qmllint disable unqualified
                height: cellText.implicitHeight
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    width: 1
                    height: parent.height
                    color: row.lineColor // qmllint disable unqualified
                }
                Text {
                    id: cellText
                    x: 40
                    width: parent.width - 40
                    text: cell.modelData
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: row.header ? "#5B3820" : "#BFF1F1F1" // qmllint disable unqualified
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    font.weight: row.header ? Font.DemiBold : Font.Normal // qmllint disable unqualified
                }
            }
        }
    }
}
