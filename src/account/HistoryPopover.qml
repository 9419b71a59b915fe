import QtQuick
import QtQuick.Controls
import Tavik.Account
import Tavik.Shell
import Tavik.Views

// The signed-in viewer's history pop-up: the six newest entries in "今天"
// and "更早", asked for once each time the pop-up opens.
Item {
    id: popover
    objectName: "history-popover"
    property MainShellState shell
    property HoverPopup hoverPopup

    implicitHeight: 300

    function close() {
        if (popover.hoverPopup)
            popover.hoverPopup.closePopup()
    }

    HistoryPopoverState {
        id: history
    }

    Text {
        objectName: "history-loading"
        anchors.centerIn: parent
        visible: history.loading
        text: "加载中..."
        textFormat: Text.PlainText
        color: Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    Text {
        objectName: "history-error"
        anchors.centerIn: parent
        width: parent.width
        visible: history.failed
        text: history.errorText
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: Theme.errorRed
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    Text {
        objectName: "history-empty"
        anchors.centerIn: parent
        visible: history.empty
        text: "暂无更多历史记录"
        textFormat: Text.PlainText
        color: Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    Column {
        anchors.fill: parent
        visible: !history.loading && !history.failed && !history.empty
        spacing: 10

        Flickable {
            id: list
            objectName: "history-list"
            width: parent.width
            height: parent.height - more.height - 10
            contentHeight: rows.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: rows
                width: list.width
                HistoryGroupTitle {
                    visible: history.todayItems.length > 0
                    text: "今天"
                }
                Repeater {
                    model: history.todayItems
                    HistoryPopoverRow {
                        required property var modelData
                        required property int index
                        objectName: "history-today-" + index
                        width: rows.width // qmllint disable unqualified
                        item: modelData
                        onTapped: {
                            history.openItem(modelData) // qmllint disable unqualified
                            popover.close()
                        }
                    }
                }
                HistoryGroupTitle {
                    visible: history.earlierItems.length > 0
                    text: "更早"
                }
                Repeater {
                    model: history.earlierItems
                    HistoryPopoverRow {
                        required property var modelData
                        required property int index
                        objectName: "history-earlier-" + index
                        width: rows.width // qmllint disable unqualified
                        item: modelData
                        onTapped: {
                            history.openItem(modelData) // qmllint disable unqualified
                            popover.close()
                        }
                    }
                }
            }
        }
        MoreHistoryButton {
            id: more
            objectName: "history-more"
            width: parent.width
            onTapped: {
                popover.close()
                if (popover.shell)
                    popover.shell.openShellPage("我的")
            }
        }
    }
}
