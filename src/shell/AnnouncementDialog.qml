import QtQuick
import Tavik.Shell
import Tavik.Views

// The announcements, paged one at a time on a 500 px card, inside 24 px of
// transparent inset.
Item {
    id: dialog
    objectName: "announcement-dialog"
    readonly property AnnouncementDialogState dialogState: announcementState

    width: card.width + 48
    height: card.height + 48

    AnnouncementDialogState {
        id: announcementState
    }

    function closeOnce() {
        if (announcementState.close())
            RootNavigator.pop(dialog);
    }

    Rectangle {
        id: card
        x: 24
        y: 24
        width: 500
        height: column.implicitHeight + 40
        radius: 12
        color: "#F5F6F8"

        FullWidthColumn {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 16

            Item {
                height: 32
                Text {
                    objectName: "announcement-title"
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 80)
                    text: announcementState.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: "#101828"
                    font.family: Theme.fontFamily
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                }
                Text {
                    objectName: "announcement-close"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: Icons.close
                    textFormat: Text.PlainText
                    color: "#667085"
                    font.family: Theme.iconFontFamily
                    font.pixelSize: 22
                    HoverHandler {
                        cursorShape: Qt.PointingHandCursor
                    }
                    TapHandler {
                        onTapped: dialog.closeOnce()
                    }
                }
            }
            Item {
                height: Math.max(100, announcementState.html.length > 0 ? body.implicitHeight : 100)
                AnnouncementBody {
                    id: body
                    objectName: "announcement-body"
                    anchors.fill: parent
                    visible: announcementState.html.length > 0
                    html: announcementState.html
                }
                Text {
                    objectName: "announcement-empty"
                    anchors.centerIn: parent
                    visible: announcementState.html.length === 0
                    text: "暂无公告内容"
                    textFormat: Text.PlainText
                    color: "#667085"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
            }
            Item {
                height: 40
                DialogPagerButton {
                    objectName: "announcement-previous"
                    visible: announcementState.count > 1
                    anchors.left: parent.left
                    label: "上一条"
                    disabled: announcementState.index === 0
                    onTapped: announcementState.previous()
                }
                DialogPagerButton {
                    readonly property bool last: announcementState.index >= announcementState.count - 1
                    objectName: "announcement-main"
                    x: announcementState.count > 1 ? parent.width - width : (parent.width - width) / 2
                    label: last ? "关闭" : "下一条"
                    primary: true
                    onTapped: last ? dialog.closeOnce() : announcementState.next()
                }
            }
        }
    }
}
