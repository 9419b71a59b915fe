pragma ComponentBehavior: Bound

import QtQuick
import Tavik.Views
import Tavik.Watch

// The "讨论" tab: the first page of the title's comments over the composer.
Item {
    id: panel
    objectName: "comments-panel"
    property string videoId: ""
    readonly property CommentsPanelState panelState: commentsState

    CommentsPanelState {
        id: commentsState
        videoId: panel.videoId
    }

    Item {
        id: list
        anchors.top: parent.top
        anchors.bottom: composer.top
        width: parent.width

        BusyIndicatorRing {
            objectName: "comments-loading"
            anchors.centerIn: parent
            visible: commentsState.loading
            size: 28
        }
        ViewSlot {
            objectName: "comments-error"
            anchors.fill: parent
            active: !commentsState.loading && commentsState.loadFailed
            sourceComponent: WatchPanelViewKit.errorRetry
            args: ({ title: "评论加载失败", helpText: commentsState.loadErrorHelp })
            onActivated: commentsState.loadComments()
        }
        Text {
            objectName: "comments-empty"
            anchors.centerIn: parent
            visible: !commentsState.loading && !commentsState.loadFailed && commentsState.comments.length === 0
            text: "暂无评论"
            textFormat: Text.PlainText
            color: Theme.textMuted
            font.pixelSize: 13
        }
        ListView {
            objectName: "comments-list"
            anchors.fill: parent
            visible: !commentsState.loading && !commentsState.loadFailed && count > 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: commentsState.loading ? [] : commentsState.comments
            delegate: CommentRow {
                required property comment modelData
                required property int index
                objectName: "comment-row-" + index
                width: ListView.view.width
                comment: modelData
                showDivider: index > 0
                onReply: commentsState.replyToComment(index)
            }
        }
    }
    CommentComposer {
        id: composer
        anchors.bottom: parent.bottom
        width: parent.width
        panelState: commentsState
    }
}
