pragma ComponentBehavior: Bound

import QtQuick
import Tavik.Views
import Tavik.Watch

// The side panel: the tab bar ("播放列表", "讨论" with the comment total,
// "为你推荐") over the chosen tab's content, which changes by a 180 ms
// cross-fade; the title's introduction covers it all while open.
Rectangle {
    id: panel
    objectName: "watch-side-panel"
    required property WatchPageController controller
    readonly property string tab: controller.panel.tab
    readonly property string contentKey: tab === "讨论" ? "discuss" : (tab === "为你推荐" ? "recommends" : "episodes")
    signal feedback()
    signal favorite()
    signal retry()

    color: Theme.surface

    Row {
        id: tabs
        width: parent.width
        height: 44
        Repeater {
            model: [
                { label: "播放列表", name: "watch-tab-episodes" },
                { label: "讨论", name: "watch-tab-discuss" },
                { label: "为你推荐", name: "watch-tab-recommends" }
            ]
            delegate: SidePanelTab {
                required property var modelData
                objectName: modelData.name
                width: tabs.width / 3
                height: tabs.height
                label: modelData.label
                selected: panel.tab === modelData.label
                hasBadge: modelData.label === "讨论"
                badge: SidePanelViews.commentTotalText(panel.controller.target.video)
                onTapped: panel.controller.selectSidePanelTab(modelData.label)
            }
        }
    }
    Rectangle {
        id: tabDivider
        anchors.top: tabs.bottom
        width: parent.width
        height: 1
        color: Theme.hairline
    }
    Item {
        id: area
        anchors.top: tabDivider.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        TabSlot {
            id: episodesSlot
            objectName: "watch-tab-content-episodes"
            anchors.fill: parent
            current: panel.contentKey === "episodes"
            Repeater {
                model: episodesSlot.rounds
                delegate: VideoInfoPanel {
                    width: episodesSlot.width
                    height: episodesSlot.height
                    controller: panel.controller
                    onFeedback: panel.feedback()
                    onFavorite: panel.favorite()
                    onRetry: panel.retry()
                }
            }
        }
        TabSlot {
            id: discussSlot
            objectName: "watch-tab-content-discuss"
            anchors.fill: parent
            current: panel.contentKey === "discuss"
            Repeater {
                model: discussSlot.rounds
                delegate: CommentsPanel {
                    width: discussSlot.width
                    height: discussSlot.height
                    videoId: panel.controller.target.video.id
                }
            }
        }
        TabSlot {
            id: recommendsSlot
            objectName: "watch-tab-content-recommends"
            anchors.fill: parent
            current: panel.contentKey === "recommends"
            Repeater {
                model: recommendsSlot.rounds
                delegate: RecommendationsPanel {
                    width: recommendsSlot.width
                    height: recommendsSlot.height
                    videoId: panel.controller.target.video.id
                }
            }
        }
    }
    Repeater {
        model: panel.controller.panel.introOpen ? 1 : 0
        delegate: VideoIntroOverlay {
            width: panel.width
            height: panel.height
            video: panel.controller.target.video
            onClosed: panel.controller.closeIntro()
        }
    }
}
