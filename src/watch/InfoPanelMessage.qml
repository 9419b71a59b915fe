import QtQuick
import Tavik.Views
import Tavik.Watch

// A card with a title (after a small spinner while waiting), up to three
// lines of detail and, for a failure, "重试".
Rectangle {
    id: card
    property string title: ""
    property string detail: ""
    property bool hasRetry: false
    signal retry()

    implicitHeight: column.implicitHeight + 24
    height: implicitHeight
    radius: 8
    color: Theme.surfaceRaised

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8
        Row {
            spacing: 8
            BusyIndicatorRing {
                anchors.verticalCenter: parent.verticalCenter
                visible: !card.hasRetry
                size: 14
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: card.title
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
        Text {
            objectName: card.objectName + "-detail"
            width: parent.width
            text: card.detail
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            color: Theme.textMuted
            font.pixelSize: 12
        }
        ViewSlot {
            objectName: card.objectName + "-retry"
            visible: card.hasRetry
            active: card.hasRetry
            height: card.hasRetry ? 36 : 0
            width: 92
            sourceComponent: WatchPanelViewKit.actionButton
            args: ({ label: "重试", icon: SidePanelStyle.refresh })
            onActivated: card.retry()
        }
    }
}
