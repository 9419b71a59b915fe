import QtQuick
import Tavik.Views
import Tavik.Watch

// One comment: avatar, name (gold with the VIP badge for a VIP user) and
// time, the text (after "回复@name：" when it answers someone), and the
// like, reply and report actions.
Item {
    id: row
    property comment comment
    property bool showDivider: false
    readonly property string replyPrefix: comment.replyTo !== "" ? "回复@" + comment.replyTo + "：" : ""
    readonly property string timeText: SidePanelViews.commentTime(comment.createdAt)
    signal reply()

    implicitHeight: column.implicitHeight + 24
    height: implicitHeight

    Rectangle {
        visible: row.showDivider
        x: 16
        width: parent.width - 32
        height: 1
        color: Theme.hairline
    }
    Column {
        id: column
        x: 16
        y: 12
        width: parent.width - 32
        spacing: 8

        Item {
            width: parent.width
            height: 32
            CommentAvatar {
                id: avatar
                name: row.comment.userName
                url: row.comment.avatar
            }
            Row {
                anchors.left: avatar.right
                anchors.leftMargin: 10
                anchors.right: time.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                Text {
                    objectName: row.objectName + "-name"
                    width: Math.min(implicitWidth, parent.width - (vip.visible ? vip.width + 6 : 0))
                    text: row.comment.userName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: row.comment.isVip ? Theme.vipGold : Theme.text
                    font.pixelSize: 13
                }
                VipBadge {
                    id: vip
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.comment.isVip
                }
            }
            Text {
                id: time
                objectName: row.objectName + "-time"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: row.timeText !== ""
                text: row.timeText
                textFormat: Text.PlainText
                color: Theme.textMuted
                font.pixelSize: 11
            }
        }
        TextEdit {
            id: body
            objectName: row.objectName + "-text"
            width: parent.width
            readOnly: true
            selectByMouse: false
            activeFocusOnPress: false
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            text: row.replyPrefix + row.comment.text
            color: Theme.text
            font.pixelSize: 13
            DimmedPrefix {
                document: body.textDocument
                length: row.replyPrefix.length
                color: Theme.textMuted
            }
        }
        Row {
            spacing: 18
            CommentAction {
                objectName: row.objectName + "-like"
                icon: row.comment.liked ? SidePanelStyle.liked : SidePanelStyle.like
                label: SidePanelViews.likeLabel(row.comment)
                active: row.comment.liked
            }
            CommentAction {
                objectName: row.objectName + "-reply"
                icon: SidePanelStyle.reply
                label: SidePanelViews.replyLabel(row.comment)
                hasAction: true
                onTapped: row.reply()
            }
            CommentAction {
                objectName: row.objectName + "-report"
                icon: SidePanelStyle.report
                label: "举报"
            }
        }
    }
}
