import QtQuick
import Tavik.Views
import Tavik.Watch

// The title's name, its score, remark and tags with "简介" at the right,
// and the three actions "反馈", "收藏" and "下载".
Column {
    id: row
    property videoInfo video
    property bool favorited: false
    property bool busy: false
    readonly property string tags: SidePanelViews.tagText(video)
    signal feedback()
    signal favorite()
    signal openIntro()

    spacing: 12

    Text {
        objectName: "video-info-name"
        width: parent.width
        text: row.video.name
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.text
        font.pixelSize: 18
        font.weight: Font.DemiBold
    }
    Item {
        width: parent.width
        height: Math.max(flow.height, intro.height)
        Flow {
            id: flow
            width: parent.width - intro.width - 8
            spacing: 8
            VideoTagChip {
                objectName: "video-score-chip"
                text: SidePanelViews.scoreText(row.video.score) + "分"
            }
            Text {
                objectName: "video-info-remark"
                visible: row.video.remark.trim() !== ""
                height: 22
                verticalAlignment: Text.AlignVCenter
                text: row.video.remark
                textFormat: Text.PlainText
                color: Theme.textMuted
                font.pixelSize: 12
            }
            Text {
                objectName: "video-info-tags"
                visible: row.tags !== ""
                height: 22
                verticalAlignment: Text.AlignVCenter
                text: row.tags
                textFormat: Text.PlainText
                color: Theme.textMuted
                font.pixelSize: 12
            }
        }
        Row {
            id: intro
            objectName: "video-intro-link"
            anchors.right: parent.right
            height: 22
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "简介"
                textFormat: Text.PlainText
                color: Theme.textMuted
                font.pixelSize: 12
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: SidePanelStyle.chevronRight
                font.family: IconFonts.material
                font.pixelSize: 16
                color: Theme.textMuted
            }
            HoverHandler {
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                onTapped: row.openIntro()
            }
        }
    }
    Row {
        width: parent.width
        InfoActionButton {
            objectName: "info-action-feedback"
            width: parent.width / 3
            icon: SidePanelStyle.feedback
            label: "反馈"
            hasAction: true
            onTapped: row.feedback()
        }
        InfoActionButton {
            objectName: "info-action-favorite"
            width: parent.width / 3
            icon: row.favorited ? SidePanelStyle.favorite : SidePanelStyle.favoriteBorder
            label: "收藏"
            disabled: row.busy
            active: row.favorited
            hasAction: true
            onTapped: row.favorite()
        }
        InfoActionButton {
            objectName: "info-action-download"
            width: parent.width / 3
            icon: SidePanelStyle.download
            label: "下载"
            disabled: true
        }
    }
}
