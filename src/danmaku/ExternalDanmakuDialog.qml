import QtQuick
import QtQuick.Controls.Basic
import Tavik.Danmaku
import Tavik.Views

// The outside-comment dialog: binds the playing episode to an episode of the
// outside danmaku service by hand. From top to bottom: the header, the
// current binding, the search row, the hint of the episode playing, the
// series and episode panes, the message, and the footer. Every close path
// goes through the state, which the route follows.
Rectangle {
    id: dialog
    objectName: "external-danmaku-dialog"
    required property ExternalDanmakuDialogState dialogState
    readonly property real fixedHeight: 56 + 1 + 1 + footer.height
    // The space the navigator gives the dialog: the route frame around the
    // holder it is centred in (the holder itself takes the dialog's size).
    readonly property real spaceHeight: parent && parent.parent && parent.parent.height > 0
                                        ? parent.parent.height
                                        : (Window.height > 0 ? Window.height : 900)

    width: 760
    height: Math.min(fixedHeight + body.contentHeight, spaceHeight * 0.88)
    radius: 12
    color: Theme.background
    clip: true
    focus: true
    Keys.onEscapePressed: dialog.dialogState.close()

    Connections {
        target: dialog.dialogState
        function onQueryChanged() {
            if (searchField.text !== dialog.dialogState.query)
                searchField.text = dialog.dialogState.query
        }
        // What a search, an episode tap or an attach came to is read there.
        function onMessageChanged() {
            revealTimer.restart()
        }
    }
    // Once the message's own bindings have followed.
    Timer {
        id: revealTimer
        interval: 0
        onTriggered: dialog.revealMessage()
    }

    // Scrolls the body just enough for the whole message to show.
    function revealMessage() {
        if (dialog.dialogState.message === "")
            return
        content.forceLayout()
        const top = content.y + message.y
        const bottom = top + message.height + 20
        const last = Math.max(0, body.contentHeight - body.height)
        if (bottom > body.contentY + body.height)
            body.contentY = Math.min(last, bottom - body.height)
        else if (top < body.contentY)
            body.contentY = Math.max(0, top - 20)
    }

    Column {
        anchors.fill: parent

        // 1. Header.
        Item {
            width: parent.width
            height: 56
            Text {
                anchors.centerIn: parent
                text: "外部弹幕"
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            HoverIconButton {
                objectName: "external-danmaku-close"
                anchors.right: parent.right
                anchors.rightMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                icon: Icons.close
                label: "关闭"
                onTapped: dialog.dialogState.close()
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.hairline
        }
        // 3. The body scrolls when it does not fit.
        Flickable {
            id: body
            width: parent.width
            height: dialog.height - dialog.fixedHeight
            contentWidth: width
            contentHeight: content.height + 40
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: content
                x: 24
                y: 20
                width: body.width - 48
                spacing: 14

                // The current binding.
                Rectangle {
                    objectName: "external-danmaku-status"
                    visible: dialog.dialogState.hasBinding
                    width: parent.width
                    height: statusColumn.implicitHeight + 28
                    radius: 10
                    color: "#14FF585F"
                    border.width: 1
                    border.color: "#40FF585F"
                    Column {
                        id: statusColumn
                        x: 16
                        y: 14
                        width: parent.width - 32 - switchOff.width - 16
                        spacing: 4
                        Text {
                            text: dialog.dialogState.bindingHeading
                            textFormat: Text.PlainText
                            color: Theme.accent
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                        }
                        Text {
                            width: parent.width
                            text: dialog.dialogState.bindingTitle
                            textFormat: Text.PlainText
                            color: Theme.text
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            wrapMode: Text.Wrap
                            maximumLineCount: 4
                            elide: Text.ElideRight
                        }
                        Text {
                            width: parent.width
                            text: dialog.dialogState.bindingCountText
                            textFormat: Text.PlainText
                            color: Theme.textMuted
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            wrapMode: Text.Wrap
                        }
                    }
                    ExternalDanmakuDialogButton {
                        id: switchOff
                        objectName: "external-danmaku-switch-off"
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        label: "关闭外部弹幕"
                        onTapped: dialog.dialogState.switchOff()
                    }
                }
                // The search row.
                Item {
                    width: parent.width
                    height: 34
                    TextField {
                        id: searchField
                        objectName: "external-danmaku-query"
                        anchors.left: parent.left
                        anchors.right: searchButton.left
                        anchors.rightMargin: 12
                        height: 34
                        text: dialog.dialogState.query
                        placeholderText: "输入番剧名，如：海贼王"
                        placeholderTextColor: Theme.textDim
                        color: Theme.text
                        selectByMouse: true
                        leftPadding: 14
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        background: Rectangle {
                            radius: 17
                            color: "#14F1F1F1"
                            border.width: 1
                            border.color: searchField.activeFocus ? Theme.accent : Theme.divider
                        }
                        onTextEdited: dialog.dialogState.query = text
                        onAccepted: dialog.dialogState.search()
                    }
                    ExternalDanmakuDialogButton {
                        id: searchButton
                        objectName: "external-danmaku-search"
                        anchors.right: parent.right
                        primary: true
                        buttonWidth: 120
                        actionable: !dialog.dialogState.busy
                        label: dialog.dialogState.busy ? "处理中..." : "搜索番剧"
                        onTapped: dialog.dialogState.search()
                    }
                }
                Text {
                    objectName: "external-danmaku-playing"
                    visible: text !== ""
                    width: parent.width
                    text: dialog.dialogState.playingHint
                    textFormat: Text.PlainText
                    color: Theme.textMuted
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    wrapMode: Text.Wrap
                }
                // The two panes.
                Row {
                    width: parent.width
                    height: 380
                    spacing: 12
                    ExternalDanmakuPane {
                        objectName: "external-danmaku-results"
                        width: (parent.width - 12) / 2
                        height: parent.height
                        title: "匹配结果"
                        rows: dialog.dialogState.resultRows
                        hint: dialog.dialogState.resultsHint
                        rowPrefix: "external-danmaku-result-"
                        onRowTapped: index => dialog.dialogState.selectResult(index)
                    }
                    ExternalDanmakuPane {
                        objectName: "external-danmaku-episodes"
                        width: (parent.width - 12) / 2
                        height: parent.height
                        title: dialog.dialogState.episodesTitle
                        rows: dialog.dialogState.episodeRows
                        hint: dialog.dialogState.episodesHint
                        rowPrefix: "external-danmaku-episode-"
                        onRowTapped: index => dialog.dialogState.attachEpisode(index)
                    }
                }
                Text {
                    id: message
                    objectName: "external-danmaku-message"
                    visible: text !== ""
                    width: parent.width
                    text: dialog.dialogState.message
                    textFormat: Text.PlainText
                    color: Theme.errorRed
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                }
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.hairline
        }
        // 5. Footer.
        Item {
            id: footer
            width: parent.width
            height: 62
            ExternalDanmakuDialogButton {
                objectName: "external-danmaku-footer-close"
                anchors.right: parent.right
                anchors.rightMargin: 24
                anchors.verticalCenter: parent.verticalCenter
                buttonWidth: 100
                label: "关闭"
                onTapped: dialog.dialogState.close()
            }
        }
    }
}
