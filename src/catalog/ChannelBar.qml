import QtQuick
import QtQuick.Controls
import Tavik.Shell
import Tavik.Catalog

// The column of tabs at the window's left edge: "首页" and one tab per
// channel of the service; the shell places it below the header. The tab of
// the shown page is highlighted; its entries scroll when they do not fit.
Item {
    id: bar
    objectName: "channel-bar"
    property MainShellState shell
    property channelBarSlice slice
    readonly property ChannelBarState channels: barState

    ChannelBarState {
        id: barState
    }

    Flickable {
        id: scroller
        objectName: "channel-bar-scroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        clip: true
        ScrollBar.vertical: ScrollBar {
            policy: scroller.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }

        Column {
            id: column
            width: scroller.width

            Repeater {
                model: barState.tabs
                // Delegates see this file's ids; the 6.4 lint cannot tell.
                // qmllint disable unqualified
                delegate: ChannelTab {
                    required property channelTab modelData
                    objectName: "channel-tab-" + modelData.name
                    label: modelData.name
                    selected: modelData.name === bar.slice.title
                    onTapped: {
                        if (bar.shell)
                            bar.shell.selectChannel(modelData.name, modelData.channelIdOrNull)
                    }
                }
                // qmllint enable unqualified
            }
            ChannelLoadFailedItem {
                visible: barState.failed
                onRetry: barState.retry()
            }
        }
    }
}
