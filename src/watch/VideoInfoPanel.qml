pragma ComponentBehavior: Bound

import QtQuick
import Tavik.Views
import Tavik.Watch

// The "播放列表" tab: the information row, the play lines and the episode
// grid, scrolling as a whole; also where the detail load shows as waiting,
// failed (with "重试") or empty.
Flickable {
    id: info
    objectName: "video-info-panel"
    required property WatchPageController controller
    readonly property videoInfo video: controller.target.video
    readonly property var lines: SidePanelViews.lines(video)
    readonly property int lineIndex: SidePanelViews.selectedLineIndex(video, controller.target.line)
    readonly property bool loading: controller.detail.loading
    readonly property bool failed: controller.detail.hasError
    signal feedback()
    signal favorite()
    signal retry()

    clip: true
    contentWidth: width
    contentHeight: column.height + 32
    boundsBehavior: Flickable.StopAtBounds

    VideoInfoPanelState {
        id: panelState
    }

    Column {
        id: column
        x: 16
        y: 16
        width: info.width - 32
        spacing: 14

        VideoInfoRow {
            width: parent.width
            video: info.video
            favorited: info.controller.favorite.favorited
            busy: info.controller.favorite.busy
            onFeedback: info.feedback()
            onFavorite: info.favorite()
            onOpenIntro: info.controller.openIntro()
        }
        Text {
            text: "播放源"
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Column {
            width: parent.width
            InfoPanelMessage {
                objectName: "line-area-loading"
                width: parent.width
                visible: info.lines.length === 0 && info.loading
                title: "正在获取播放源"
                detail: "详情数据返回后会自动载入播放源和选集。"
            }
            InfoPanelMessage {
                objectName: "line-area-error"
                width: parent.width
                visible: info.lines.length === 0 && !info.loading && info.failed
                title: "详情接口失败"
                detail: info.controller.detail.error
                hasRetry: true
                onRetry: info.retry()
            }
            Text {
                objectName: "line-area-empty"
                visible: info.lines.length === 0 && !info.loading && !info.failed
                text: "暂无播放源"
                textFormat: Text.PlainText
                color: Theme.textMuted
                font.pixelSize: 13
            }
            Flickable {
                objectName: "play-line-row"
                visible: info.lines.length > 0
                width: parent.width
                height: visible ? 32 : 0
                contentWidth: chips.width
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Row {
                    id: chips
                    spacing: 10
                    Repeater {
                        model: info.lines
                        delegate: PlayLineChip {
                            required property playLine modelData
                            required property int index
                            objectName: "play-line-chip-" + index
                            label: modelData.label
                            selected: index === info.lineIndex
                            onTapped: info.controller.selectLine(modelData.play)
                        }
                    }
                }
            }
        }
        Item {
            width: parent.width
            height: 24
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "选集"
                textFormat: Text.PlainText
                color: Theme.text
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            EpisodeSortToggle {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                descending: panelState.descending
                onTapped: panelState.toggleOrder()
            }
        }
        // The episodes on a card: 14 px inside the column, which leaves a
        // 336 px panel 276 px for the grid.
        Rectangle {
            id: episodeCard
            readonly property var parts: SidePanelViews.selectedLineParts(info.video, info.controller.target.line)
            width: parent.width
            height: episodeArea.height + 28
            radius: 8
            color: "#262A2D"
            Column {
                id: episodeArea
                x: 14
                y: 14
                width: parent.width - 28
                Text {
                    objectName: "episode-area-message"
                    width: parent.width
                    visible: info.lineIndex < 0 || episodeCard.parts.length === 0
                    text: info.lineIndex < 0 && info.loading ? "正在获取选集"
                        : (info.lineIndex < 0 && info.failed ? "详情接口失败，暂时无法显示选集" : "暂无选集")
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.textMuted
                    font.pixelSize: 13
                }
                EpisodeGrid {
                    visible: episodeCard.parts.length > 0
                    width: parent.width
                    cells: SidePanelViews.episodeCells(episodeCard.parts, panelState.descending,
                                                       info.controller.target.part, info.video.isCharge)
                    onSelected: part => info.controller.selectPart(part)
                }
            }
        }
    }
}
