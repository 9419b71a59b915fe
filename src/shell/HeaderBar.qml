import QtQuick
import QtQuick.Layouts
import Tavik.Shell
import Tavik.Views

// The top 64 px of the main window in place of the system title bar: the
// logo, the search box, the refresh button, the history pop-up, the user
// area, the settings pop-up and the window buttons. Its empty parts drag the
// window. The background takes the shell's header opacity.
Rectangle {
    id: bar
    objectName: "header-bar"
    property MainShellState shell
    property headerSlice slice
    readonly property HeaderBarState headerState: header
    // What the search area's width leaves for the box (0: no box).
    readonly property real searchBoxWidth: header.searchBoxWidth(searchArea.width)

    color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, bar.slice.headerOpacity)

    HeaderBarState {
        id: header
        shell: bar.shell
        view: bar
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        WindowDragArea {
            objectName: "header-drag-logo"
            Layout.preferredWidth: 140
            Layout.fillHeight: true
            // Fitted whole into the area.
            AppLogo {
                anchors.centerIn: parent
                width: Math.min(150, parent.width)
            }
        }
        WindowDragArea {
            objectName: "header-drag-gap"
            Layout.preferredWidth: 40
            Layout.fillHeight: true
        }
        Item {
            id: searchArea
            objectName: "header-search-area"
            Layout.fillWidth: true
            Layout.fillHeight: true

            HeaderSearchBox {
                x: 0
                anchors.verticalCenter: parent.verticalCenter
                width: bar.searchBoxWidth
                height: 36
                visible: bar.searchBoxWidth > 0
                shellText: bar.slice.searchText
                onTextTyped: text => bar.shell.setSearchText(text)
                onSubmitted: text => bar.shell.submitSearch(text)
                onCleared: bar.shell.clearSearch()
            }
            WindowDragArea {
                objectName: "header-search-drag"
                x: bar.searchBoxWidth
                width: Math.max(0, searchArea.width - bar.searchBoxWidth)
                height: searchArea.height
            }
        }
        WindowDragArea {
            objectName: "header-drag-buttons"
            Layout.preferredWidth: 20
            Layout.fillHeight: true
        }
        Row {
            id: buttons
            objectName: "header-buttons"
            Layout.alignment: Qt.AlignVCenter

            Item {
                width: 46
                height: 40
                anchors.verticalCenter: parent.verticalCenter
                HoverIconButton {
                    objectName: "header-refresh"
                    anchors.centerIn: parent
                    icon: Icons.refresh
                    label: "刷新"
                    onTapped: bar.shell.refreshShell()
                }
            }
            Item {
                width: 46
                height: 40
                anchors.verticalCenter: parent.verticalCenter
                HoverPopup {
                    id: historyPopup
                    objectName: "header-history"
                    anchors.centerIn: parent
                    panelName: "header-history-panel"
                    panelWidth: 400
                    panelPadding: 20
                    placement: HoverPopupState.Center
                    panel: bar.slice.signedIn ? historyPanel : loginPanel
                    HoverIconButton {
                        icon: Icons.history
                        label: "观看历史"
                        tappable: false
                    }
                }
            }
            Item {
                width: 46
                height: 40
                anchors.verticalCenter: parent.verticalCenter
                Loader {
                    id: userArea
                    objectName: "header-user-area"
                    anchors.centerIn: parent
                    source: ShellViews.userAreaSource
                }
                Binding {
                    target: userArea.item
                    property: "shell"
                    value: bar.shell
                    when: userArea.status === Loader.Ready
                }
                Binding {
                    target: userArea.item
                    property: "slice"
                    value: bar.slice
                    when: userArea.status === Loader.Ready
                }
                Binding {
                    target: userArea.item
                    property: "header"
                    value: header
                    when: userArea.status === Loader.Ready
                }
            }
            HeaderSeparator {
                anchors.verticalCenter: parent.verticalCenter
            }
            Item {
                width: 46
                height: 40
                anchors.verticalCenter: parent.verticalCenter
                HoverPopup {
                    id: settingsPopup
                    objectName: "header-settings"
                    anchors.centerIn: parent
                    panelName: "header-settings-panel"
                    panelWidth: 180
                    panelPadding: 0
                    placement: HoverPopupState.BottomRight
                    panel: settingsPanel
                    SettingsButton {
                        objectName: "header-settings-button"
                        updateAvailable: header.updateAvailable
                    }
                }
            }
            Item { width: 12; height: 1 }
            CaptionButton {
                objectName: "caption-minimize"
                anchors.verticalCenter: parent.verticalCenter
                kind: CaptionButtonState.Minimize
            }
            Item { width: 4; height: 1 }
            CaptionButton {
                objectName: "caption-maximize"
                anchors.verticalCenter: parent.verticalCenter
                kind: CaptionButtonState.Maximize
            }
            Item { width: 4; height: 1 }
            CaptionButton {
                objectName: "caption-close"
                anchors.verticalCenter: parent.verticalCenter
                kind: CaptionButtonState.Close
            }
            Item { width: 12; height: 1 }
        }
    }

    // The panels see this file's ids; the 6.4 lint cannot tell.
    // qmllint disable unqualified
    Component {
        id: loginPanel
        LoginRequiredPrompt {
            objectName: "header-history-login"
            message: "你还未登录账号，无法查看历史记录。"
            implicitHeight: 300
            onLogin: {
                historyPopup.closePopup()
                header.openLoginDialog()
            }
        }
    }
    Component {
        id: historyPanel
        Loader {
            id: history
            source: ShellViews.historyPopoverSource
            onLoaded: {
                history.item.shell = bar.shell
                history.item.hoverPopup = historyPopup
            }
        }
    }
    Component {
        id: settingsPanel
        HeaderSettingsMenu {
            objectName: "header-settings-menu"
            updateAvailable: header.updateAvailable
            onOpenSettings: {
                settingsPopup.closePopup()
                header.openSettingsDialog()
            }
            onCheckForUpdate: {
                settingsPopup.closePopup()
                header.openUpdateDialog()
            }
        }
    }
    // qmllint enable unqualified
}
