import QtQuick
import QtQuick.Controls
import Tavik.Catalog
import Tavik.Shell
import Tavik.Views

// The page "首页": the hero banner and the hot titles of the whole catalogue,
// or the loading, failed and empty states. The header and the channel rail
// of the shell float over it.
Item {
    id: page
    objectName: "home-page"
    property MainShellState shell
    property contentSlice content

    HomePageState {
        id: home
        view: page
        refreshTick: page.content.refreshTick
    }

    LoadingView {
        objectName: "home-loading"
        anchors.fill: parent
        visible: home.phase === HomePageState.Loading
    }
    ErrorRetryView {
        objectName: "home-error"
        anchors.fill: parent
        visible: home.phase === HomePageState.Failed
        title: "首页加载失败"
        helpText: home.errorHelpText
        leftPadding: 170
        topPadding: 92
        rightPadding: 30
        bottomPadding: 40
        onRetry: home.retry()
    }
    MessageView {
        objectName: "home-empty"
        anchors.fill: parent
        visible: home.phase === HomePageState.Empty
        message: "暂无首页数据"
    }
    Flickable {
        id: scroller
        objectName: "home-scroll"
        anchors.fill: parent
        visible: home.phase === HomePageState.HotOnly || home.phase === HomePageState.Banners
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: scroller.width

            HomeBanner {
                width: parent.width
                visible: home.phase === HomePageState.Banners
                selected: home.selectedBanner
                thumbnails: home.thumbnails
                selectedIndex: home.selectedIndex
                onSelect: index => home.selectBanner(index)
            }
            Item {
                // The gap under the banner, or the room for the header.
                width: 1
                height: home.phase === HomePageState.Banners ? 30 : 92
            }
            Item {
                width: parent.width
                height: hotSection.height + 34

                VideoSection {
                    id: hotSection
                    objectName: "home-hot-section"
                    x: 170
                    width: Math.max(0, parent.width - 170 - 30)
                    title: "热门推荐🔥"
                    videos: home.hot
                }
            }
        }
    }
}
