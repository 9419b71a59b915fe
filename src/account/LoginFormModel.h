#pragma once

#include "LoginApi.h"
#include "time/OneShotTimer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <initializer_list>
#include <optional>

namespace tavik {

// The message texts of the login dialog's checks and results.
namespace login_text {
inline const QString kAgreementRequired = QStringLiteral("请勾选并同意协议～");
inline const QString kAccountOrPasswordEmpty = QStringLiteral("账号或密码不能为空～");
inline const QString kBadEmail = QStringLiteral("邮箱格式不正确～");
inline const QString kCodeEmpty = QStringLiteral("请输入验证码");
inline const QString kNicknameEmpty = QStringLiteral("请填写昵称～");
inline const QString kRegisterCodeEmpty = QStringLiteral("验证码不能为空～");
inline const QString kPasswordEmpty = QStringLiteral("请输入密码～");
inline const QString kPasswordTooShort = QStringLiteral("密码长度不能少于6个字符～");
inline const QString kPasswordsDiffer = QStringLiteral("两次输入的密码不一致～");
inline const QString kPasswordLoginNoSession = QStringLiteral("登录接口没有返回有效会话");
inline const QString kCodeLoginNoSession = QStringLiteral("验证码登录没有返回有效会话");
inline const QString kRegistered = QStringLiteral("注册成功，请使用验证码登录");
inline const QString kSendingCode = QStringLiteral("正在发送验证码...");
inline const QString kCodeSent = QStringLiteral("验证码发送成功");
inline const QString kCaptchaCancelled = QStringLiteral("已取消验证码验证");
inline const QString kCaptchaRequired = QStringLiteral("请完成图形验证码验证");
inline const QString kCaptchaPassed = QStringLiteral("验证通过，正在发送短信...");
inline const QString kCaptchaRoundsUsed = QStringLiteral("验证不通过，请重新获取验证码");
} // namespace login_text

inline constexpr int kMinimumPasswordLength = 6;
inline constexpr int kCodeCountdownSeconds = 60;
// How many image captchas one code request may show.
inline constexpr int kMaxCaptchaRounds = 3;

// Asks the viewer to solve an image captcha: the trimmed answer, or none
// when the viewer gave up.
using CaptchaPrompt = std::function<QCoro::Task<std::optional<QString>>(Captcha)>;

// Whether a refusal of a code request asks for an image captcha.
bool asksForCaptcha(const QString &failureText);

// Exactly one at sign with text before it, no blanks, and a dot with text on
// both sides somewhere after the at sign (of the trimmed text).
bool isValidEmail(const QString &text);

// How a request without a result ended: its failure, null when it succeeded.
struct RequestOutcome {
    std::exception_ptr failure;
};
// Awaits `request`; never throws.
QCoro::Task<RequestOutcome> failureOf(QCoro::Task<> request);

// The fields of the login form; compared whole, so a notification goes out
// only when one of them changed.
struct LoginFormFields {
    int tab = 0; // 0 = password form, 1 = e-mail code form
    bool remember = true;
    bool agreed = true;
    bool busy = false;
    bool sendingCode = false;
    bool registerMode = false;
    int countdown = 0; // seconds until a new code may be asked for
    std::optional<QString> message;

    bool operator==(const LoginFormFields &) const = default;
};

// The change-notifying model of one opened login dialog: which form shows,
// the two ticks, the busy and sending flags, the resend countdown and the
// message line. Notifies only while not disposed; disposing stops the
// countdown and silences requests still running. Main thread only.
class LoginFormModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The login dialog makes its form model.")
    Q_PROPERTY(int tab READ tab NOTIFY changed FINAL)
    Q_PROPERTY(bool remember READ remember NOTIFY changed FINAL)
    Q_PROPERTY(bool agreed READ agreed NOTIFY changed FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY changed FINAL)
    Q_PROPERTY(bool sendingCode READ sendingCode NOTIFY changed FINAL)
    Q_PROPERTY(bool registerMode READ registerMode NOTIFY changed FINAL)
    Q_PROPERTY(int countdown READ countdown NOTIFY changed FINAL)
    Q_PROPERTY(bool hasMessage READ hasMessage NOTIFY changed FINAL)
    Q_PROPERTY(QString message READ messageText NOTIFY changed FINAL)
public:
    explicit LoginFormModel(LoginApi api, QObject *parent = nullptr);
    ~LoginFormModel() override;

    const LoginFormFields &fields() const { return m_fields; }
    int tab() const { return m_fields.tab; }
    bool remember() const { return m_fields.remember; }
    bool agreed() const { return m_fields.agreed; }
    bool busy() const { return m_fields.busy; }
    bool sendingCode() const { return m_fields.sendingCode; }
    bool registerMode() const { return m_fields.registerMode; }
    int countdown() const { return m_fields.countdown; }
    bool hasMessage() const { return m_fields.message.has_value(); }
    QString messageText() const { return m_fields.message.value_or(QString()); }
    bool isDisposed() const { return m_disposed; }
    const LoginApi &api() const { return m_api; }

    // Only when the tab differs or a message is shown.
    Q_INVOKABLE void setTab(int tab);
    Q_INVOKABLE void toggleRemember();
    Q_INVOKABLE void toggleAgreement();
    Q_INVOKABLE void enterRegisterMode();
    // Always lands on the e-mail code form.
    Q_INVOKABLE void backToLogin();

    // The signed-in session, or null when a check or the request failed (the
    // message line then says why) or a request was already running.
    QCoro::Task<SessionPtr> loginWithPassword(QString account, QString password);
    QCoro::Task<SessionPtr> loginWithCode(QString code, QString email);
    // True once registered; the form is then back on the e-mail code tab.
    QCoro::Task<bool> registerAccount(QString code, QString confirmation, QString email, QString nickname,
                                      QString password);
    // Asks for an e-mail code of `type` ("login" or "Reg"), solving image
    // captchas through `prompt` when the service wants one; true when sent.
    QCoro::Task<bool> sendVerificationCode(QString email, CaptchaPrompt prompt, QString type);
    // The request itself with its captcha rounds: true when sent, false when
    // the viewer gave up on a captcha; fails otherwise.
    QCoro::Task<bool> sendCodeWithCaptcha(QString email, CaptchaPrompt prompt, QString type);
    // 60 s during which no new code may be asked for.
    void startCodeCountdown();

    void dispose();

signals:
    void changed();

private:
    // Sets the message, or clears it when none.
    void setMessage(std::optional<QString> message);
    struct FieldCheck {
        bool failed;
        const QString &message;
    };
    // Shows the message of the first failed check, in the order given.
    bool refused(std::initializer_list<FieldCheck> checks);
    // busy, message cleared: a login or registration request starts.
    void beginRequest();
    // Shows `message` in the message line.
    void refuse(const QString &message);
    // Shows the failure's text; false, for the flag-returning actions.
    bool showFailure(const std::exception_ptr &failure);
    // Emits changed() when a field differs from what was last told.
    void notify();
    void armCountdownTick();
    void tickCountdown();
    // The shared end of both logins: the session, or null with the message set.
    QCoro::Task<SessionPtr> finishLogin(QCoro::Task<SessionPtr> login, QString noSessionMessage);

    LoginApi m_api;
    LoginFormFields m_fields;
    LoginFormFields m_told;
    OneShotTimer m_countdownTimer;
    bool m_disposed = false;
};

} // namespace tavik
