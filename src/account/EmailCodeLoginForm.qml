import QtQuick
import Tavik.Account
import Tavik.Views

// E-mail and the code it was sent, with "获取验证码", "登录" and "注册".
FullWidthColumn {
    id: form
    required property LoginDialogState dialogState
    readonly property LoginFormModel model: dialogState.form

    spacing: 10

    LoginTextField {
        objectName: "login-email"
        input: form.dialogState.loginEmail
        hint: "请输入邮箱"
        icon: AccountIcons.mail
        enabled: !form.model.busy
        onSubmitted: form.dialogState.submitCodeForm()
    }
    LoginTextField {
        objectName: "login-code"
        input: form.dialogState.loginCode
        hint: "请输入验证码"
        icon: AccountIcons.code
        enabled: !form.model.busy
        onSubmitted: form.dialogState.submitCodeForm()
        SendCodeButton {
            objectName: "login-send-code"
            sendingCode: form.model.sendingCode
            countdown: form.model.countdown
            onTapped: form.dialogState.requestLoginCode()
        }
    }
    GradientButton {
        objectName: "login-code-submit"
        label: form.model.busy ? "登录中..." : "登录"
        enabled: !form.model.busy
        onTapped: form.dialogState.submitCodeForm()
    }
    RegisterButton {
        objectName: "login-code-register"
        onTapped: form.model.enterRegisterMode()
    }
}
