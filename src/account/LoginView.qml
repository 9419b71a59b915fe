import QtQuick
import Tavik.Account
import Tavik.Views

// The login view: the two forms under their tabs on the left, the QR-code
// sign-in on the right.
Item {
    id: view
    objectName: "login-view"
    required property LoginDialogState dialogState
    readonly property LoginFormModel model: dialogState.form

    Row {
        anchors.centerIn: parent
        spacing: 36

        FullWidthColumn {
            id: left
            width: 320
            // The column keeps its height as without a message, so the row
            // keeps its place: a message, and the agreement under it, reach
            // further down, while the tabs, the buttons and the QR code stay
            // under the pointer.
            height: implicitHeight - messageSpace
            anchors.verticalCenter: parent.verticalCenter
            readonly property real messageSpace: message.visible ? messageGap.height + message.height : 0
            LoginModeTabs {
                selected: view.model.tab
                onTabTapped: function(index) { view.model.setTab(index) }
            }
            Item {
                implicitHeight: 22
                height: implicitHeight
            }
            // As tall as the tallest form shown so far, so that switching tabs
            // moves nothing: the column is centred on its height. (A hidden
            // form measures nothing, so each height is kept once seen.)
            Item {
                id: forms
                property real passwordHeight: 0
                property real codeHeight: 0
                implicitHeight: Math.max(passwordHeight, codeHeight)
                height: implicitHeight
                PasswordLoginForm {
                    width: parent.width
                    visible: view.model.tab === 0
                    dialogState: view.dialogState
                    onImplicitHeightChanged: if (visible) forms.passwordHeight = implicitHeight
                    onVisibleChanged: if (visible) forms.passwordHeight = implicitHeight
                    Component.onCompleted: if (visible) forms.passwordHeight = implicitHeight
                }
                EmailCodeLoginForm {
                    width: parent.width
                    visible: view.model.tab === 1
                    dialogState: view.dialogState
                    onImplicitHeightChanged: if (visible) forms.codeHeight = implicitHeight
                    onVisibleChanged: if (visible) forms.codeHeight = implicitHeight
                    Component.onCompleted: if (visible) forms.codeHeight = implicitHeight
                }
            }
            Item {
                id: messageGap
                implicitHeight: 10
                height: implicitHeight
                visible: view.model.hasMessage
            }
            LoginMessage {
                id: message
                objectName: "login-message"
                visible: view.model.hasMessage
                text: view.model.message
            }
            Item {
                implicitHeight: 14
                height: implicitHeight
            }
            Item {
                implicitHeight: 20
                height: implicitHeight
                AgreementRow {
                    objectName: "login-agreement"
                    anchors.horizontalCenter: parent.horizontalCenter
                    agreed: view.model.agreed
                    onToggled: view.model.toggleAgreement()
                }
            }
        }
        Rectangle {
            width: 1
            height: 300
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.hairline
        }
        QrLoginPanel {
            dialogState: view.dialogState
            shown: !view.model.registerMode
            width: view.width - left.width - 1 - 2 * 36
            height: 320
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
