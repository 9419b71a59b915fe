import QtQuick
import Tavik.Shell
import Tavik.Views

// Asks what the window's close button does. Closes its route with
// {action, remember}, or without a result when cancelled.
Rectangle {
    id: dialog
    objectName: "close-action-dialog"
    width: 380
    implicitHeight: content.implicitHeight + 40
    height: implicitHeight
    radius: 10
    color: Theme.background
    border.color: Theme.hairline

    CloseActionDialogState {
        id: state
    }

    FullWidthColumn {
        id: content
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 6

        Item {
            implicitHeight: 30
            height: implicitHeight
            Text {
                anchors.left: parent.left
                anchors.right: closeIcon.left
                anchors.verticalCenter: parent.verticalCenter
                text: "点击关闭按钮以后："
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            HoverIconButton {
                id: closeIcon
                objectName: "close-action-dismiss"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                icon: Icons.close
                label: "关闭"
                onTapped: RootNavigator.pop(dialog)
            }
        }
        RadioOptionRow {
            objectName: "close-action-minimize"
            label: "最小化到系统托盘"
            selected: state.action === "minimize"
            onTapped: state.select("minimize")
        }
        RadioOptionRow {
            objectName: "close-action-exit"
            label: "退出应用"
            selected: state.action === "exit"
            onTapped: state.select("exit")
        }
        CheckBoxRow {
            objectName: "close-action-remember"
            label: "不再提示"
            checked: state.remember
            onTapped: state.toggleRemember()
        }
        Item {
            implicitHeight: 50
            height: implicitHeight
            DialogButton {
                objectName: "close-action-cancel"
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                width: (parent.width - 12) / 2
                label: "取消"
                filled: false
                onTapped: RootNavigator.pop(dialog)
            }
            DialogButton {
                objectName: "close-action-confirm"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: (parent.width - 12) / 2
                label: "确定"
                onTapped: RootNavigator.pop(dialog, state.result())
            }
        }
    }
}
