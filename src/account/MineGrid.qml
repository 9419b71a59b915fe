import QtQuick
import QtQuick.Controls
import Tavik.Account
import Tavik.Views

// The grid of the tab shown, with its load, empty and error states. Loads
// the next page when scrolled within 200 px of the end.
Item {
    id: grid
    property MineViewState mineState
    readonly property string tab: mineState ? mineState.tab : "views"
    readonly property bool collect: tab === "collect"
    readonly property var items: mineState ? mineState.items : []
    readonly property bool hasError: mineState ? mineState.hasError : false
    // Cells of at most 180 px, 20 px apart.
    readonly property int columns: Math.max(1, Math.ceil(width / (180 + 20)))
    readonly property real cellWidth: (width - 20 * (columns - 1)) / columns

    ErrorRetryView {
        objectName: "mine-grid-error"
        anchors.fill: parent
        visible: grid.hasError && grid.items.length === 0
        title: grid.collect ? "收藏加载失败" : "观看记录加载失败"
        helpText: grid.mineState ? grid.mineState.errorHelp : ""
        onRetry: grid.mineState.retry()
    }
    LoadingView {
        anchors.fill: parent
        visible: !grid.hasError && grid.mineState !== null && grid.mineState.initialLoading
    }
    Text {
        objectName: "mine-grid-empty"
        anchors.centerIn: parent
        visible: grid.mineState !== null && !grid.hasError && !grid.mineState.initialLoading && grid.items.length === 0
        text: grid.collect ? "暂无收藏记录" : "暂无观看记录"
        textFormat: Text.PlainText
        color: Theme.textDim
        font.family: Theme.fontFamily
        font.pixelSize: 15
    }
    Item {
        anchors.fill: parent
        visible: grid.items.length > 0

        Rectangle {
            id: edit
            objectName: "mine-edit"
            anchors.right: parent.right
            width: editText.implicitWidth + 24
            height: editText.implicitHeight + 8
            radius: 12
            color: "#26F1F1F1"
            Text {
                id: editText
                anchors.centerIn: parent
                text: "编辑"
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                onTapped: AccountViews.showNotSupported()
            }
        }
        Flickable {
            id: scroller
            objectName: "mine-grid-scroll"
            y: edit.height + 10
            width: parent.width
            height: parent.height - y
            clip: true
            contentHeight: body.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            onContentYChanged: grid.mineState.scrolled(contentY, Math.max(0, contentHeight - height))

            Column {
                id: body
                width: scroller.width
                Grid {
                    columns: grid.columns
                    columnSpacing: 20
                    rowSpacing: 28
                    Repeater {
                        model: grid.items
                        Item {
                            id: cell
                            required property var modelData
                            width: grid.cellWidth // qmllint disable unqualified
                            height: 150
                            MineGridCard {
                                objectName: "mine-" + grid.tab + "-" + cell.modelData.videoId // qmllint disable unqualified
                                row: cell.modelData
                                tab: grid.tab // qmllint disable unqualified
                                onTapped: grid.mineState.openItem(cell.modelData) // qmllint disable unqualified
                            }
                        }
                    }
                }
                Text {
                    objectName: "mine-grid-loading-more"
                    visible: grid.mineState !== null && grid.mineState.loadingMore
                    width: parent.width
                    topPadding: 20
                    bottomPadding: 20
                    horizontalAlignment: Text.AlignHCenter
                    text: "加载中..."
                    textFormat: Text.PlainText
                    color: Theme.textDim
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
                Column {
                    objectName: "mine-grid-error-row"
                    visible: grid.hasError
                    width: parent.width
                    topPadding: 20
                    bottomPadding: 20
                    spacing: 12
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: grid.mineState ? grid.mineState.errorHelp : ""
                        textFormat: Text.PlainText
                        color: Theme.textDim
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                    }
                    ActionButton {
                        anchors.horizontalCenter: parent.horizontalCenter
                        label: "重试"
                        icon: AccountIcons.refresh
                        onTapped: grid.mineState.retry()
                    }
                }
            }
        }
    }
}
