import QtQuick
import Tavik.Views
import Tavik.Watch

// "反馈影片问题": the title and episode the dialog opened on, the viewer's
// description (at most 500 characters, 6 to 8 lines high), the failure of
// the last send in red, and "提交" while there is something to send.
DialogFrame {
    id: dialog
    objectName: "feedback-dialog"
    required property FeedbackDialogState dialogState
    readonly property real lineHeight: 20

    width: 520
    height: implicitHeight
    title: "反馈影片问题"
    showClose: true
    focus: true
    Keys.onEscapePressed: RootNavigator.pop(dialog)

    Text {
        objectName: "feedback-heading"
        text: dialog.dialogState.heading
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    Item {
        height: 12
    }
    Rectangle {
        id: box
        objectName: "feedback-input-box"
        height: Math.min(8, Math.max(6, editor.lineCount)) * dialog.lineHeight + 24 + 18
        radius: 8
        color: "#0DF1F1F1"
        border.width: 1
        border.color: editor.activeFocus ? Theme.accent : Theme.hairline

        Flickable {
            id: scroller
            x: 12
            y: 12
            width: parent.width - 24
            height: parent.height - 24 - 18
            clip: true
            contentWidth: width
            contentHeight: editor.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            TextEdit {
                id: editor
                objectName: "feedback-input"
                width: scroller.width
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                color: Theme.text
                selectionColor: Theme.accent
                selectedTextColor: "#FFFFFF"
                font.family: Theme.fontFamily
                font.pixelSize: 14
                text: dialog.dialogState.text
                onTextChanged: {
                    if (text !== dialog.dialogState.text) {
                        dialog.dialogState.text = text
                        // A cut text comes back shorter.
                        if (text !== dialog.dialogState.text)
                            text = dialog.dialogState.text
                    }
                }
                onCursorRectangleChanged: {
                    if (cursorRectangle.y + cursorRectangle.height > scroller.contentY + scroller.height)
                        scroller.contentY = cursorRectangle.y + cursorRectangle.height - scroller.height
                    else if (cursorRectangle.y < scroller.contentY)
                        scroller.contentY = cursorRectangle.y
                }
            }
            Text {
                objectName: "feedback-hint"
                width: scroller.width
                visible: editor.text.length === 0
                text: "详细描述故障以及故障发生的场景，以便我们排查问题和改进~"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.textDim
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
        }
        Text {
            objectName: "feedback-counter"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.rightMargin: 12
            anchors.bottomMargin: 8
            text: editor.text.length + "/" + dialog.dialogState.maxLength
            textFormat: Text.PlainText
            color: Theme.textDim
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
        TapHandler {
            onTapped: editor.forceActiveFocus()
        }
    }
    Item {
        height: message.visible ? message.implicitHeight + 10 : 0
        Text {
            id: message
            objectName: "feedback-message"
            y: 10
            width: parent.width
            visible: dialog.dialogState.message !== ""
            text: dialog.dialogState.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.errorRed
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
    }
    Item {
        height: 20
    }
    Item {
        height: submit.height
        GradientButton {
            id: submit
            objectName: "feedback-submit"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 260
            label: dialog.dialogState.submitting ? "提交中..." : "提交"
            enabled: dialog.dialogState.canSubmit
            onTapped: dialog.dialogState.submitFeedback()
        }
    }
    Component.onCompleted: editor.forceActiveFocus()
}
