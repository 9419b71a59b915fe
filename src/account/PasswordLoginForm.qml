import QtQuick
import Tavik.Account
import Tavik.Views

// Account and password, "记住密码", "登录" and "注册".
FullWidthColumn {
    id: form
    required property LoginDialogState dialogState
    readonly property LoginFormModel model: dialogState.form

    spacing: 10

    LoginTextField {
        objectName: "login-account"
        input: form.dialogState.loginAccount
        hint: "请输入账号"
        icon: AccountIcons.account
        enabled: !form.model.busy
        onSubmitted: form.dialogState.submitPasswordForm()
    }
    LoginTextField {
        objectName: "login-password"
        input: form.dialogState.loginPassword
        hint: "请输入密码"
        icon: AccountIcons.lock
        obscure: true
        enabled: !form.model.busy
        onSubmitted: form.dialogState.submitPasswordForm()
    }
    Item {
        implicitHeight: 20
        height: implicitHeight
        RememberPasswordRow {
            objectName: "login-remember"
            remember: form.model.remember
            onToggled: form.model.toggleRemember()
        }
    }
    GradientButton {
        objectName: "login-submit"
        label: form.model.busy ? "登录中..." : "登录"
        enabled: !form.model.busy
        onTapped: form.dialogState.submitPasswordForm()
    }
    RegisterButton {
        objectName: "login-register"
        onTapped: form.model.enterRegisterMode()
    }
}
