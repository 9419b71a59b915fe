import QtQuick
import Tavik.Views
import Tavik.Watch

// The bar under the comments: the viewer's avatar and the input, which
// expands (4 to 5 lines, with "取消" and "发布") on focus, on a tap and on
// a reply; the failure or hint line in red under it.
Rectangle {
    id: composer
    objectName: "comment-composer"
    required property CommentsPanelState panelState
    readonly property bool expanded: panelState.expanded
    readonly property real lineHeight: 19
    readonly property int lines: expanded ? Math.min(5, Math.max(4, editor.lineCount)) : 1

    implicitHeight: column.implicitHeight + 20
    height: implicitHeight
    color: Theme.surface

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.hairline
    }
    Connections {
        target: composer.panelState
        function onFocusRequested() { editor.forceActiveFocus() }
        function onBlurRequested() { editor.focus = false }
    }
    Column {
        id: column
        x: 12
        y: 10
        width: parent.width - 24
        spacing: 8

        Row {
            width: parent.width
            spacing: 10
            ComposerAvatar {
                signedIn: composer.panelState.signedIn
                initial: composer.panelState.avatarLetter
                avatarUrl: composer.panelState.avatarUrl
                onLogin: composer.panelState.login()
            }
            Rectangle {
                id: box
                objectName: "comment-input-box"
                width: parent.width - 42
                height: composer.lines * composer.lineHeight + 14
                radius: composer.expanded ? 16 : height / 2
                color: SidePanelStyle.field
                opacity: editor.enabled ? 1 : 0.6

                Flickable {
                    id: scroller
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 14
                    anchors.topMargin: 7
                    anchors.bottomMargin: 7
                    clip: true
                    contentWidth: width
                    contentHeight: editor.implicitHeight
                    interactive: composer.expanded
                    boundsBehavior: Flickable.StopAtBounds

                    TextEdit {
                        id: editor
                        objectName: "comment-input"
                        width: scroller.width
                        enabled: composer.panelState.signedIn && !composer.panelState.posting
                        textFormat: TextEdit.PlainText
                        wrapMode: composer.expanded ? TextEdit.Wrap : TextEdit.NoWrap
                        color: Theme.text
                        selectionColor: Theme.accent
                        selectedTextColor: "#FFFFFF"
                        font.pixelSize: 13
                        text: composer.panelState.text
                        onTextChanged: {
                            if (text !== composer.panelState.text)
                                composer.panelState.text = text
                        }
                        onActiveFocusChanged: if (activeFocus) composer.panelState.expand()
                        Keys.onReturnPressed: event => {
                            // One line while collapsed; Enter breaks lines only when expanded.
                            event.accepted = !composer.expanded
                        }
                        onCursorRectangleChanged: {
                            if (cursorRectangle.y + cursorRectangle.height > scroller.contentY + scroller.height)
                                scroller.contentY = cursorRectangle.y + cursorRectangle.height - scroller.height
                            else if (cursorRectangle.y < scroller.contentY)
                                scroller.contentY = cursorRectangle.y
                        }
                    }
                }
                Text {
                    objectName: "comment-input-hint"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: 14
                    anchors.rightMargin: 14
                    y: 7
                    visible: editor.text.length === 0
                    text: composer.panelState.hint
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.textDim
                    font.pixelSize: 13
                }
                TapHandler {
                    enabled: editor.enabled
                    onTapped: {
                        editor.forceActiveFocus()
                        composer.panelState.expand()
                    }
                }
                HoverHandler {
                    cursorShape: editor.enabled ? Qt.IBeamCursor : Qt.ArrowCursor
                }
            }
        }
        Text {
            objectName: "comment-message"
            x: 42
            width: parent.width - 42
            visible: composer.panelState.message !== ""
            text: composer.panelState.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.errorRed
            font.pixelSize: 12
        }
        Row {
            anchors.right: parent.right
            visible: composer.expanded
            spacing: 8
            ComposerButton {
                objectName: "comment-cancel"
                label: "取消"
                onTapped: composer.panelState.cancelComposer()
            }
            ComposerButton {
                objectName: "comment-publish"
                label: composer.panelState.posting ? "发布中..." : "发布"
                primary: true
                hasAction: !composer.panelState.posting
                onTapped: composer.panelState.publishComment()
            }
        }
    }
}
