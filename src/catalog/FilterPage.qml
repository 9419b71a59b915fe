import QtQuick
import QtQuick.Controls
import Tavik.Catalog
import Tavik.Shell
import Tavik.Views

// The page "筛选": "返回", the six rows of choices (channel, area, type, year,
// paid or free, sort order) and the matching titles, 20 a page, the next
// page loading as the viewer scrolls near the end.
Item {
    id: page
    objectName: "filter-page"
    property MainShellState shell
    property contentSlice content
    readonly property FilterPageState filter: filterState

    FilterPageState {
        id: filterState
        content: page.content
        scroll: scroller
        results: resultsLoader.item ? (resultsLoader.item as FilterResults).resultsState : null
    }

    Flickable {
        id: scroller
        objectName: "filter-scroll-view"
        x: 170
        y: 74
        width: Math.max(0, page.width - 170 - 30)
        height: Math.max(0, page.height - 74 - 40)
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
                onBack: {
                    if (page.shell)
                        page.shell.goHome()
                }
            }
            LoadingView {
                objectName: "filter-loading"
                width: column.width
                visible: filterState.phase === FilterPageState.Loading
            }
            ErrorRetryView {
                objectName: "filter-error"
                width: column.width
                height: 320
                visible: filterState.phase === FilterPageState.Failed
                title: "筛选加载失败"
                helpText: filterState.errorHelpText
                onRetry: filterState.retry()
            }
            Column {
                objectName: "filter-rows"
                width: column.width
                visible: filterState.phase === FilterPageState.Rows
                spacing: 6

                FilterRow {
                    key: "channel"
                    width: parent.width
                    title: "分类"
                    selected: filterState.channelValue
                    options: filterState.channelOptions
                    onChosen: value => filterState.selectChannel(value)
                }
                FilterRow {
                    key: "area"
                    width: parent.width
                    selected: filterState.area
                    options: filterState.areaOptions
                    onChosen: value => filterState.selectValue(FilterPageState.AreaRow, value)
                }
                FilterRow {
                    key: "type"
                    width: parent.width
                    selected: filterState.type
                    options: filterState.typeOptions
                    onChosen: value => filterState.selectValue(FilterPageState.TypeRow, value)
                }
                FilterRow {
                    key: "year"
                    width: parent.width
                    selected: filterState.year
                    options: filterState.yearOptions
                    onChosen: value => filterState.selectValue(FilterPageState.YearRow, value)
                }
                FilterRow {
                    key: "charge"
                    width: parent.width
                    selected: filterState.charge
                    options: filterState.chargeOptions
                    onChosen: value => filterState.selectValue(FilterPageState.ChargeRow, value)
                }
                FilterRow {
                    key: "sort"
                    width: parent.width
                    selected: filterState.sort
                    options: filterState.sortOptions
                    onChosen: value => filterState.selectValue(FilterPageState.SortRow, value)
                }
            }
            Loader {
                id: resultsLoader
                width: column.width
                active: filterState.phase === FilterPageState.Rows
                visible: active
                // The results see this file's ids; the 6.4 lint cannot tell.
                // qmllint disable unqualified
                sourceComponent: FilterResults {
                    width: resultsLoader.width
                    selection: filterState.selection
                }
                // qmllint enable unqualified
            }
        }
    }
}
