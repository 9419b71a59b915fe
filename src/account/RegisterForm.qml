import QtQuick
import Tavik.Account
import Tavik.Views

// The register view's form: back link and title, the five inputs, the
// primary button and the agreement.
FullWidthColumn {
    id: form
    required property LoginDialogState dialogState
    readonly property LoginFormModel model: dialogState.form

    spacing: 0

    Item {
        implicitHeight: 24
        height: implicitHeight
        BackToLoginLink {
            objectName: "register-back"
            anchors.verticalCenter: parent.verticalCenter
            onTapped: form.model.backToLogin()
        }
        Text {
            anchors.centerIn: parent
            text: "注册账号"
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
    }
    Item {
        implicitHeight: 22
        height: implicitHeight
    }
    FullWidthColumn {
        spacing: 10
        LoginTextField {
            objectName: "register-nickname"
            input: form.dialogState.registerNickname
            hint: "请输入用户昵称"
            icon: AccountIcons.account
            enabled: !form.model.busy
        }
        LoginTextField {
            objectName: "register-email"
            input: form.dialogState.registerEmail
            hint: "请输入邮箱号"
            icon: AccountIcons.mail
            enabled: !form.model.busy
        }
        LoginTextField {
            objectName: "register-code"
            input: form.dialogState.registerCode
            hint: "请输入验证码"
            icon: AccountIcons.code
            enabled: !form.model.busy
            SendCodeButton {
                objectName: "register-send-code"
                sendingCode: form.model.sendingCode
                countdown: form.model.countdown
                onTapped: form.dialogState.requestRegisterCode()
            }
        }
        LoginTextField {
            objectName: "register-password"
            input: form.dialogState.registerPassword
            hint: "请输入密码"
            icon: AccountIcons.lock
            obscure: true
            enabled: !form.model.busy
        }
        LoginTextField {
            objectName: "register-confirmation"
            input: form.dialogState.registerConfirmation
            hint: "请再次输入密码"
            icon: AccountIcons.lock
            obscure: true
            enabled: !form.model.busy
            onSubmitted: form.dialogState.submitRegisterForm()
        }
    }
    Item {
        implicitHeight: 16
        height: implicitHeight
    }
    GradientButton {
        objectName: "register-submit"
        label: form.model.busy ? "注册中..." : "同意协议并注册"
        enabled: !form.model.busy
        onTapped: form.dialogState.submitRegisterForm()
    }
    Item {
        implicitHeight: 14
        height: implicitHeight
    }
    Item {
        implicitHeight: 20
        height: implicitHeight
        AgreementRow {
            objectName: "register-agreement"
            anchors.horizontalCenter: parent.horizontalCenter
            agreed: form.model.agreed
            onToggled: form.model.toggleAgreement()
        }
    }
}
