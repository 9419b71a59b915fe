import QtQuick
import QtQuick.Controls
import Tavik.Catalog
import Tavik.Shell
import Tavik.Views

// A channel's page: the top block (the banner carousel when a banner has a
// backdrop) with the quick-filter bar, then the popular, newest and
// best-rated titles; or the loading, empty and failed states. The header
// and the channel rail of the shell float over it.
Item {
    id: page
    objectName: "channel-page"
    property MainShellState shell
    property contentSlice content
    readonly property ChannelPageState channel: channelState

    ChannelPageState {
        id: channelState
        content: page.content
        onOpenFilter: query => {
            if (page.shell)
                page.shell.openFilterPage(query)
        }
    }

    LoadingView {
        objectName: "channel-loading"
        anchors.fill: parent
        visible: channelState.phase === ChannelPageState.Loading
    }
    MessageView {
        objectName: "channel-empty"
        anchors.fill: parent
        visible: channelState.phase === ChannelPageState.Empty
        message: "暂无频道数据"
    }
    ErrorRetryView {
        objectName: "channel-error"
        anchors.fill: parent
        visible: channelState.phase === ChannelPageState.Failed
        title: "频道加载失败"
        helpText: channelState.errorHelpText
        leftPadding: 170
        topPadding: 92
        rightPadding: 30
        bottomPadding: 40
        onRetry: channelState.retry()
    }
    Flickable {
        id: scroller
        objectName: "channel-scroll"
        anchors.fill: parent
        visible: channelState.phase === ChannelPageState.Content
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: scroller.width

            Item {
                id: topBlock
                objectName: "channel-top-block"
                width: parent.width
                height: channelState.hasCarousel ? 656 : 240

                Loader {
                    id: carousel
                    anchors.fill: parent
                    active: channelState.hasCarousel
                    // The carousel sees this file's ids; the 6.4 lint cannot tell.
                    // qmllint disable unqualified
                    sourceComponent: BannerCarousel {
                        first: channelState.firstBanner
                        banners: channelState.carouselBanners
                    }
                    // qmllint enable unqualified
                }
                ChannelFilterBar {
                    objectName: "channel-filter-bar"
                    x: 140
                    y: channelState.hasCarousel ? 530 : 120
                    width: Math.max(0, parent.width - 140)
                    channel: channelState
                }
            }
            ChannelSection {
                objectName: "channel-section-hot"
                width: parent.width
                title: "热门推荐 🔥"
                videos: channelState.hot
                onMore: channelState.openSection("hits")
            }
            ChannelSection {
                objectName: "channel-section-newest"
                width: parent.width
                title: "最新上线 🆕"
                videos: channelState.newest
                onMore: channelState.openSection("addtime")
            }
            ChannelSection {
                objectName: "channel-section-best"
                width: parent.width
                title: "评分最高 ⬆️"
                videos: channelState.bestRated
                onMore: channelState.openSection("gold")
            }
        }
    }
}
