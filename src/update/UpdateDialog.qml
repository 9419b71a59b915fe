import QtQuick
import QtQuick.Controls.Basic
import Tavik.Shell
import Tavik.Update
import Tavik.Views

// The update dialog: 560 px wide inside 24 px of transparent inset; the
// check runs while "正在检查更新" shows, then the panel.
Item {
    id: dialog
    objectName: "update-dialog"
    readonly property UpdateDialogState dialogState: updateState

    width: 560 + 48
    height: 450 + 48

    UpdateDialogState {
        id: updateState
        onFinished: RootNavigator.pop(dialog)
    }

    Rectangle {
        x: 24
        y: 24
        width: 560
        height: 450
        radius: 12
        color: Theme.background
        border.color: Theme.hairline

        HoverIconButton {
            objectName: "update-close"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 12
            icon: Icons.close
            label: "关闭"
            onTapped: RootNavigator.pop(dialog)
        }
        AppLogo {
            id: logo
            anchors.horizontalCenter: parent.horizontalCenter
            y: 32
        }
        Item {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: logo.bottom
            anchors.topMargin: 20
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20

            Column {
                objectName: "update-checking"
                visible: updateState.phase === UpdateDialogState.Checking
                anchors.centerIn: parent
                spacing: 12
                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: parent.visible
                }
                Text {
                    text: "正在检查更新"
                    textFormat: Text.PlainText
                    color: Theme.textMuted
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
            }
            UpdatePanel {
                anchors.fill: parent
                visible: updateState.phase !== UpdateDialogState.Checking
                dialogState: updateState
            }
        }
    }
}
