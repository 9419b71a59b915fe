import QtQuick
import Tavik.Account
import Tavik.Views

// The register view: the register form and its message line.
Item {
    id: view
    objectName: "register-view"
    required property LoginDialogState dialogState
    readonly property LoginFormModel model: dialogState.form

    FullWidthColumn {
        y: 28
        width: parent.width
        RegisterForm {
            dialogState: view.dialogState
        }
        Item {
            implicitHeight: 10
            height: implicitHeight
            visible: view.model.hasMessage
        }
        LoginMessage {
            objectName: "register-message"
            visible: view.model.hasMessage
            text: view.model.message
        }
    }
}
