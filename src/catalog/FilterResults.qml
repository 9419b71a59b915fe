import QtQuick
import Tavik.Catalog
import Tavik.Views

// The filter page's matching titles and the footer under them; a part of
// the page's scroll view.
Item {
    id: results
    objectName: "filter-results"
    property filterSelection selection
    readonly property FilterResultsState resultsState: listState

    implicitHeight: column.height
    height: implicitHeight

    FilterResultsState {
        id: listState
        selection: results.selection
    }

    Column {
        id: column
        width: results.width

        LoadingView {
            objectName: "filter-results-loading"
            width: column.width
            visible: listState.phase === FilterResultsState.Loading
        }
        ErrorRetryView {
            objectName: "filter-results-error"
            width: column.width
            height: 320
            visible: listState.phase === FilterResultsState.Failed
            title: "筛选加载失败"
            helpText: listState.errorHelpText
            onRetry: listState.reload()
        }
        FilterResultsGrid {
            width: column.width
            visible: listState.phase === FilterResultsState.Grid
            videos: listState.videos
        }
        ListFooterButton {
            objectName: "filter-footer-retry"
            width: column.width
            visible: listState.footer === FilterResultsState.RetryFooter
            label: "加载失败，点击重试"
            onTapped: listState.reload()
        }
        ListFooterButton {
            objectName: "filter-footer-more"
            width: column.width
            visible: listState.footer === FilterResultsState.MoreFooter
            label: "加载更多"
            onTapped: listState.loadMore()
        }
        Item {
            width: column.width
            height: footerText.height + 14 + 20
            visible: listState.footer === FilterResultsState.LoadingMoreFooter
                     || listState.footer === FilterResultsState.NoMoreFooter

            Text {
                id: footerText
                objectName: "filter-footer-text"
                y: 14
                anchors.horizontalCenter: parent.horizontalCenter
                text: listState.footer === FilterResultsState.LoadingMoreFooter ? "加载中..." : "没有更多了"
                textFormat: Text.PlainText
                color: Theme.textDim
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
        }
    }
}
