import QtQuick
import QtQuick.Controls
import Tavik.Catalog
import Tavik.Shell
import Tavik.Views

// The page "搜索": "返回", then the results of the submitted keyword with the
// hot list, or the prompt, loading, failed and empty states.
Item {
    id: page
    objectName: "search-page"
    property MainShellState shell
    property contentSlice content
    readonly property SearchPageState search: searchState

    SearchPageState {
        id: searchState
        keyword: page.content.searchKeyword
        refreshTick: page.content.refreshTick
    }

    Flickable {
        id: scroller
        objectName: "search-scroll"
        x: 170
        y: 92
        width: Math.max(0, page.width - 170 - 30)
        height: Math.max(0, page.height - 92 - 40)
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: scroller.width
            spacing: 10

            BackLink {
                onBack: page.shell.leaveSearch()
            }
            MessageView {
                objectName: "search-no-keyword"
                // The page's own inset is already applied.
                x: -170
                width: column.width + 170
                visible: searchState.phase === SearchPageState.NoKeyword
                message: "请输入关键词搜索"
            }
            LoadingView {
                objectName: "search-loading"
                width: column.width
                visible: searchState.phase === SearchPageState.Loading
            }
            ErrorRetryView {
                objectName: "search-error"
                width: column.width
                visible: searchState.phase === SearchPageState.Failed
                title: "搜索加载失败"
                helpText: searchState.errorHelpText
                onRetry: searchState.retry()
            }
            SearchEmptyView {
                width: column.width
                visible: searchState.phase === SearchPageState.NoHits
                keyword: searchState.searchedKeyword
            }
            Loader {
                id: results
                width: column.width
                // Built afresh whenever the results come back after another view.
                active: searchState.phase === SearchPageState.Results
                visible: active
                // The layout sees this file's ids; the 6.4 lint cannot tell.
                // qmllint disable unqualified
                sourceComponent: SearchResultsLayout {
                    width: results.width
                    search: searchState
                }
                // qmllint enable unqualified
            }
        }
    }
}
