#pragma once

#include "LoginFormModel.h"
#include "LoginTextInput.h"
#include "services/LoginDialogHook.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace tavik {

class NavigatorRoute;

// The state object of one login dialog: owns its form model and its nine
// text inputs, runs the dialog's actions, hands a new session to the caller
// and closes the dialog. Set up when created in QML; torn down (inputs
// cleared, model disposed) when the dialog goes.
class LoginDialogState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(tavik::LoginFormModel *form READ form CONSTANT FINAL)
    // An image captcha dialog is open above this dialog; this one takes no input then.
    Q_PROPERTY(bool captchaOpen READ isCaptchaOpen NOTIFY captchaOpenChanged FINAL)
    Q_PROPERTY(tavik::LoginTextInput *loginAccount READ loginAccount CONSTANT FINAL)
    Q_PROPERTY(tavik::LoginTextInput *loginPassword READ loginPassword CONSTANT FINAL)
    Q_PROPERTY(tavik::LoginTextInput *loginEmail READ loginEmail CONSTANT FINAL)
    Q_PROPERTY(tavik::LoginTextInput *loginCode READ loginCode CONSTANT FINAL)
    Q_PROPERTY(tavik::LoginTextInput *registerNickname READ registerNickname CONSTANT FINAL)
    Q_PROPERTY(tavik::LoginTextInput *registerEmail READ registerEmail CONSTANT FINAL)
    Q_PROPERTY(tavik::LoginTextInput *registerCode READ registerCode CONSTANT FINAL)
    Q_PROPERTY(tavik::LoginTextInput *registerPassword READ registerPassword CONSTANT FINAL)
    Q_PROPERTY(tavik::LoginTextInput *registerConfirmation READ registerConfirmation CONSTANT FINAL)
public:
    explicit LoginDialogState(QObject *parent = nullptr);
    // For tests: the dialog over a facade of their own.
    explicit LoginDialogState(LoginApi api, QObject *parent = nullptr);
    ~LoginDialogState() override;

    void setUp();
    void tearDown();
    bool isMounted() const { return m_mounted; }

    // Receives the new session after a sign-in (not after the dialog closed).
    void setOnSession(SessionCallback onSession) { m_onSession = std::move(onSession); }
    // How the dialog is closed (its route is popped).
    void setCloser(std::function<void()> closer) { m_closer = std::move(closer); }

    LoginFormModel *form() const { return m_form; }
    bool isCaptchaOpen() const { return m_captchaOpen; }
    LoginTextInput *loginAccount() const { return m_inputs[0]; }
    LoginTextInput *loginPassword() const { return m_inputs[1]; }
    LoginTextInput *loginEmail() const { return m_inputs[2]; }
    LoginTextInput *loginCode() const { return m_inputs[3]; }
    LoginTextInput *registerNickname() const { return m_inputs[4]; }
    LoginTextInput *registerEmail() const { return m_inputs[5]; }
    LoginTextInput *registerCode() const { return m_inputs[6]; }
    LoginTextInput *registerPassword() const { return m_inputs[7]; }
    LoginTextInput *registerConfirmation() const { return m_inputs[8]; }

    Q_INVOKABLE void submitPasswordForm();
    Q_INVOKABLE void submitCodeForm();
    Q_INVOKABLE void submitRegisterForm();
    // "获取验证码" of the e-mail code form ("login") and of the register form ("Reg").
    Q_INVOKABLE void requestLoginCode();
    Q_INVOKABLE void requestRegisterCode();
    Q_INVOKABLE void close();
    // Hands a signed-in session to the caller and closes the dialog (the
    // forms' logins and the QR-code sign-in); nothing once torn down.
    void acceptSession(SessionPtr session);
    // How the forms ask the viewer to solve an image captcha; the dialog's
    // own captcha dialog unless a test sets another.
    void setCaptchaPrompt(CaptchaPrompt prompt) { m_captchaPrompt = std::move(prompt); }

    void classBegin() override { setUp(); }
    void componentComplete() override {}

    static constexpr int kInputCount = 9;

signals:
    void captchaOpenChanged();

private:
    static QCoro::Task<std::optional<QString>> askCaptcha(QPointer<LoginDialogState> self, Captcha captcha);
    QCoro::Task<> runRegistration();
    QCoro::Task<> finishWithSession(QCoro::Task<SessionPtr> login);
    void requestCodeForForm(LoginTextInput *email, const QString &type);
    void setCaptchaOpen(bool open);

    LoginApi m_api;
    LoginFormModel *m_form = nullptr;
    LoginTextInput *m_inputs[kInputCount] = {};
    SessionCallback m_onSession;
    std::function<void()> m_closer;
    CaptchaPrompt m_captchaPrompt;
    QPointer<NavigatorRoute> m_captchaRoute;
    bool m_captchaOpen = false;
    bool m_mounted = false;
    bool m_tornDown = false;
};

} // namespace tavik
