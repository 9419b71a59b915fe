import QtQuick
import QtQuick.Controls.Basic
import Tavik.Shell
import Tavik.Views

// The settings dialog's content: the header opacity, what the close button
// does and the service's network proxy.
Item {
    id: page
    objectName: "settings-page"
    // The header opacity when the dialog opens.
    property real headerOpacity: 0
    // The viewer moved the opacity slider (or reset it).
    signal headerOpacityEdited(real value)

    readonly property SettingsPageState pageState: settingsState
    readonly property settingsPageRecord view: settingsState.state

    implicitHeight: Math.min(column.implicitHeight, 560)
    height: implicitHeight

    SettingsPageState {
        id: settingsState
        headerOpacity: page.headerOpacity
        onOpacityEdited: function(value) { page.headerOpacityEdited(value) }
    }

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        FullWidthColumn {
            id: column
            width: parent.width
            spacing: 8

            SettingsSectionTitle {
                title: "外观"
            }
            SettingsRow {
                objectName: "settings-opacity"
                icon: "\ue91c"
                title: "顶部栏透明度"
                expanded: page.view.opacityExpanded
                onToggled: settingsState.toggleOpacityExpanded()
                trailing: Text {
                    objectName: "settings-opacity-value"
                    text: page.view.opacityText
                    textFormat: Text.PlainText
                    color: Theme.textMuted
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
                Column {
                    topPadding: 4
                    spacing: 2
                    height: implicitHeight
                    OpacitySlider {
                        objectName: "settings-opacity-slider"
                        width: parent.width
                        value: page.view.opacity
                        onMoved: settingsState.setSettingsOpacity(value)
                    }
                    Text {
                        objectName: "settings-opacity-reset"
                        anchors.right: parent.right
                        text: "恢复默认"
                        textFormat: Text.PlainText
                        color: Theme.accent
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        HoverHandler {
                            cursorShape: Qt.PointingHandCursor
                        }
                        TapHandler {
                            onTapped: settingsState.setSettingsOpacity(0.0)
                        }
                    }
                }
            }

            SettingsSectionTitle {
                title: "关闭"
            }
            SettingsControlRow {
                objectName: "settings-close"
                icon: "\ue879"
                title: "关闭窗口"
                CloseBehaviorDropdown {
                    objectName: "settings-close-dropdown"
                    options: [{ key: "minimize", label: "最小化到托盘" }, { key: "exit", label: "退出应用" }]
                    value: page.view.closeAction
                    onChosen: function(key) { settingsState.setCloseActionFromSettings(key) }
                }
            }

            SettingsSectionTitle {
                title: "网络"
            }
            SettingsControlRow {
                objectName: "settings-network-loading"
                visible: page.view.loading
                icon: "\ue62f"
                title: "网络代理"
                BusyIndicator {
                    width: 24
                    height: 24
                    running: visible
                }
            }
            SettingsRow {
                objectName: "settings-network"
                visible: !page.view.loading
                icon: "\ue62f"
                title: "网络代理"
                expanded: page.view.networkExpanded
                onToggled: settingsState.toggleNetworkExpanded()
                trailing: Row {
                    spacing: 8
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.view.proxyEnabled ? "开" : "关"
                        textFormat: Text.PlainText
                        color: Theme.textMuted
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                    }
                    SettingsSwitch {
                        objectName: "settings-proxy-switch"
                        anchors.verticalCenter: parent.verticalCenter
                        value: page.view.proxyEnabled
                        interactive: !page.view.saving
                        onChangeRequested: function(value) { settingsState.setProxyEnabled(value) }
                    }
                }
                FullWidthColumn {
                    spacing: 8
                    ProxyUrlField {
                        id: urlField
                        objectName: "settings-proxy-url"
                        enabled: !page.view.saving
                        text: page.view.proxyUrl
                        onTextEdited: settingsState.setProxyUrl(text)
                    }
                    Text {
                        objectName: "settings-proxy-error"
                        visible: page.view.error.length > 0
                        text: page.view.error
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: Theme.errorRed
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                    }
                    Text {
                        objectName: "settings-proxy-info"
                        visible: page.view.error.length === 0 && page.view.info.length > 0
                        text: page.view.info
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        color: "#5BD68A"
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                    }
                    Item {
                        height: 36
                        Text {
                            objectName: "settings-proxy-status"
                            anchors.left: parent.left
                            anchors.right: saveButton.left
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            text: "当前：" + page.view.statusText
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: Theme.textMuted
                            font.family: Theme.fontFamily
                            font.pixelSize: 13
                        }
                        SaveProxyButton {
                            id: saveButton
                            objectName: "settings-proxy-save"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            label: page.view.saving ? "保存中..." : "保存代理设置"
                            interactive: !page.view.saving
                            onTapped: settingsState.saveProxySettings()
                        }
                    }
                }
            }
        }
    }
}
