import QtQuick
import QtQuick.Controls.Basic
import Tavik.Update
import Tavik.Views

// The finished check: its failure, "up to date", or the new version with
// its notes and "立即更新".
Item {
    id: panel
    required property UpdateDialogState dialogState

    UpdateMessageBox {
        objectName: "update-failed"
        visible: panel.dialogState.phase === UpdateDialogState.Failed
        anchors.centerIn: parent
        width: parent.width - 40
        title: "检查更新失败"
        detail: panel.dialogState.failureHelp
        footer: panel.dialogState.clientVersionLine
    }
    UpdateMessageBox {
        objectName: "update-latest"
        visible: panel.dialogState.phase === UpdateDialogState.UpToDate
        anchors.centerIn: parent
        width: parent.width - 40
        title: "当前客户端已是最新版本"
        footer: panel.dialogState.clientVersionLine
    }
    Column {
        id: fresh
        objectName: "update-new"
        visible: panel.dialogState.phase === UpdateDialogState.NewVersion
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        spacing: 0

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 10
            height: 30
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "发现新版本"
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: versionText.implicitWidth + 16
                height: 22
                radius: 11
                color: "#33FF585F"
                Text {
                    id: versionText
                    objectName: "update-new-version"
                    anchors.centerIn: parent
                    text: "V" + panel.dialogState.newVersion
                    textFormat: Text.PlainText
                    color: Theme.accent
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
            }
        }
        Item {
            width: 1
            height: 22
        }
        Rectangle {
            width: parent.width
            height: Math.max(60, fresh.height - 30 - 22 - tail.height)
            radius: 8
            color: "#0DF1F1F1"
            Text {
                id: notesTitle
                x: 14
                y: 10
                text: "更新说明"
                textFormat: Text.PlainText
                color: "#BFF1F1F1"
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
            ScrollView {
                id: notesView
                objectName: "update-notes-view"
                anchors.fill: parent
                anchors.topMargin: notesTitle.y + notesTitle.height + 8
                anchors.leftMargin: 14
                anchors.rightMargin: 6
                anchors.bottomMargin: 10
                clip: true
                ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                // The notes take the box's width, not their own: long lines
                // wrap inside it and only the height scrolls.
                contentWidth: availableWidth
                Text {
                    objectName: "update-notes"
                    width: notesView.availableWidth - 10
                    text: panel.dialogState.releaseNotes
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    lineHeight: 1.4
                }
            }
        }
        Column {
            id: tail
            width: parent.width
            spacing: 0
            Item {
                width: 1
                height: panel.dialogState.error.length > 0 ? 10 : 0
            }
            Text {
                objectName: "update-error"
                visible: panel.dialogState.error.length > 0
                width: parent.width
                text: panel.dialogState.error
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: Theme.errorRed
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
            Item {
                width: 1
                height: panel.dialogState.downloading ? 12 : 0
            }
            UpdateProgressBar {
                objectName: "update-progress"
                visible: panel.dialogState.downloading
                width: parent.width
                progress: panel.dialogState.progress
                known: panel.dialogState.progressKnown
                label: panel.dialogState.progressText
            }
            Item {
                width: 1
                height: 14
            }
            UpdateButton {
                objectName: "update-button"
                anchors.horizontalCenter: parent.horizontalCenter
                label: panel.dialogState.downloading ? "正在下载..." : "立即更新"
                interactive: !panel.dialogState.downloading
                onTapped: panel.dialogState.startUpdateDownload()
            }
            Item {
                width: 1
                height: 10
            }
            ClientVersionLine {
                width: parent.width
                line: panel.dialogState.clientVersionLine
            }
        }
    }
}
