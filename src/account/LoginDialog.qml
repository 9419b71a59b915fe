import QtQuick
import Tavik.Account
import Tavik.Views

// The login dialog: a card on a transparent ground, inset by 24 on every
// side, showing the login view or the register view. Its state object owns
// the form model and the inputs.
Item {
    id: dialog
    objectName: "login-dialog"
    readonly property LoginDialogState dialogState: loginState
    readonly property bool registerMode: loginState.form.registerMode

    width: card.width + 48
    height: card.height + 48
    enabled: !loginState.captchaOpen

    LoginDialogState {
        id: loginState
    }

    // The inset is part of the dimmed screen: a click there closes too.
    MouseArea {
        anchors.fill: parent
        onClicked: loginState.close()
    }

    Item {
        id: card
        objectName: "login-card"
        x: 24
        y: 24
        width: dialog.registerMode ? 440 : 700
        height: dialog.registerMode ? 540 : 450
        opacity: 0
        scale: 0.96
        Component.onCompleted: {
            opacity = 1
            scale = 1
        }
        Behavior on opacity {
            NumberAnimation { duration: 100 }
        }
        Behavior on scale {
            NumberAnimation { duration: 100 }
        }

        // A soft shadow under the card.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -6
            anchors.topMargin: -2
            anchors.bottomMargin: -12
            radius: 22
            color: "#24000000"
        }
        Rectangle {
            anchors.fill: parent
            anchors.margins: -3
            anchors.bottomMargin: -7
            radius: 19
            color: "#30000000"
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Theme.background
            border.width: 1
            border.color: Theme.hairline
        }
        // Clicks on the card itself stay on it.
        MouseArea {
            anchors.fill: parent
        }

        Item {
            id: padded
            anchors.fill: parent
            anchors.margins: 24

            LoginView {
                anchors.fill: parent
                visible: !dialog.registerMode
                dialogState: loginState
            }
            RegisterView {
                anchors.fill: parent
                visible: dialog.registerMode
                dialogState: loginState
            }
            LoginDialogCloseButton {
                objectName: "login-dialog-close"
                anchors.top: parent.top
                anchors.right: parent.right
                onTapped: loginState.close()
            }
        }
    }
}
