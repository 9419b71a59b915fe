pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Tavik.Views

// One pane of the outside-comment dialog: its title over a scrolling list
// of rows (maps with title, subtitle, badge and selected), or the hint when
// there are none.
Rectangle {
    id: pane
    property string title
    property var rows: []
    property string hint
    property string rowPrefix
    signal rowTapped(int index)

    radius: 10
    color: "#0DF1F1F1"
    border.width: 1
    border.color: Theme.hairline

    Text {
        id: heading
        x: 14
        y: 12
        width: parent.width - 28
        text: pane.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
    ListView {
        id: list
        anchors.top: heading.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.bottomMargin: 10
        clip: true
        spacing: 8
        boundsBehavior: Flickable.StopAtBounds
        model: pane.rows
        ScrollBar.vertical: ScrollBar {}
        delegate: ExternalDanmakuListRow {
            required property var modelData
            required property int index
            objectName: pane.rowPrefix + index
            width: ListView.view.width
            title: modelData.title
            subtitle: modelData.subtitle
            badge: modelData.badge
            selected: modelData.selected
            onTapped: pane.rowTapped(index)
        }
    }
    ExternalDanmakuPaneHint {
        anchors.fill: list
        visible: pane.rows.length === 0
        text: pane.hint
    }
}
