/*
 * Holds the login form's fields and runs logins, registration and code requests through LoginApi.
 * Methods change m_fields first and then call notify(), which compares it with m_told, so several
 * changes go out as one signal. busy keeps out a second login or registration, while sendingCode
 * and the countdown keep out a second code request; the two groups do not block each other.
 * Coroutines that use the model after a co_await test a QPointer first, since it may have been
 * deleted meanwhile.
 */
#include "LoginFormModel.h"

#include "models/ErrorText.h"
#include "startup/ErrorHooks.h"

#include <QPointer>
#include <QRegularExpression>

#include <exception>

namespace tavik {

using namespace login_text;

bool isValidEmail(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return pattern.match(trimText(text)).hasMatch();
}

LoginFormModel::LoginFormModel(LoginApi api, QObject *parent) : QObject(parent), m_api(api) {}

LoginFormModel::~LoginFormModel() { dispose(); }

void LoginFormModel::notify()
{
    if (m_disposed || m_fields == m_told)
        return;
    // Stored before the signal, so that a handler which changes a field and gets back here is
    // compared with the state being told now.
    m_told = m_fields;
    emit changed();
}

void LoginFormModel::setMessage(std::optional<QString> message)
{
    m_fields.message = std::move(message);
}

void LoginFormModel::refuse(const QString &message)
{
    setMessage(message);
    notify();
}

bool LoginFormModel::refused(std::initializer_list<FieldCheck> checks)
{
    // The conditions were all evaluated when the list was built; only the message depends on the
    // order. FieldCheck keeps a reference to its text, so the text must outlive the call.
    for (const FieldCheck &check : checks) {
        if (check.failed) {
            refuse(check.message);
            return true;
        }
    }
    return false;
}

void LoginFormModel::beginRequest()
{
    m_fields.busy = true;
    setMessage(std::nullopt);
    notify();
}

bool LoginFormModel::showFailure(const std::exception_ptr &failure)
{
    refuse(describeError(failure));
    return false;
}

QCoro::Task<RequestOutcome> failureOf(QCoro::Task<> request)
{
    RequestOutcome outcome;
    // The exception becomes a value so that the caller can go on awaiting after a failure, as the
    // captcha loop does; C++ allows no co_await inside a catch handler.
    try {
        co_await request;
    } catch (...) {
        outcome.failure = std::current_exception();
    }
    co_return outcome;
}

void LoginFormModel::setTab(int tab)
{
    if (tab == m_fields.tab && !m_fields.message)
        return;
    m_fields.tab = tab;
    setMessage(std::nullopt);
    notify();
}

void LoginFormModel::toggleRemember()
{
    m_fields.remember = !m_fields.remember;
    notify();
}

void LoginFormModel::toggleAgreement()
{
    m_fields.agreed = !m_fields.agreed;
    notify();
}

void LoginFormModel::enterRegisterMode()
{
    m_fields.registerMode = true;
    setMessage(std::nullopt);
    notify();
}

void LoginFormModel::backToLogin()
{
    m_fields.registerMode = false;
    m_fields.tab = 1;
    setMessage(std::nullopt);
    notify();
}

QCoro::Task<SessionPtr> LoginFormModel::loginWithPassword(QString account, QString password)
{
    // busy is tested before refused(), so a second tap during a request returns null and leaves
    // the message line alone.
    if (m_fields.busy
        || refused({{!m_fields.agreed, kAgreementRequired},
                    {trimText(account).isEmpty() || trimText(password).isEmpty(), kAccountOrPasswordEmpty}}))
        co_return SessionPtr();
    beginRequest();
    // The password goes exactly as typed: blanks around it are part of it.
    auto finishLoginTask = finishLogin(m_api.submitPasswordLogin(trimText(account), password, m_fields.remember),
                                       kPasswordLoginNoSession);
    co_return co_await finishLoginTask;
}

QCoro::Task<SessionPtr> LoginFormModel::loginWithCode(QString code, QString email)
{
    if (m_fields.busy
        || refused({{!m_fields.agreed, kAgreementRequired},
                    {!isValidEmail(email), kBadEmail},
                    {trimText(code).isEmpty(), kCodeEmpty}}))
        co_return SessionPtr();
    beginRequest();
    // Unlike the password, the code and the address are sent trimmed, in the form in which they
    // were checked.
    auto finishLoginTask = finishLogin(m_api.submitCodeLogin(trimText(code), trimText(email)), kCodeLoginNoSession);
    co_return co_await finishLoginTask;
}

QCoro::Task<SessionPtr> LoginFormModel::finishLogin(QCoro::Task<SessionPtr> login, QString noSessionMessage)
{
    QPointer<LoginFormModel> self(this);
    SessionPtr session;
    std::exception_ptr failure;
    // A missing or signed-out session is thrown too, so it ends like a failed request: busy
    // cleared, text shown, null returned.
    try {
        session = co_await login;
        // The facade has published it anyway; the dialog only takes a real sign-in.
        if (!session || !session->loggedIn)
            throw AppError(noSessionMessage);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return SessionPtr();
    if (failure) {
        // Cleared before showFailure(), whose notify() then tells the flag and the text together.
        m_fields.busy = false;
        showFailure(failure);
        co_return SessionPtr();
    }
    // busy stays set: the dialog closes now.
    co_return session;
}

QCoro::Task<bool> LoginFormModel::registerAccount(QString code, QString confirmation, QString email,
                                                  QString nickname, QString password)
{
    // A password of blanks only could never be typed in to sign in with.
    if (m_fields.busy
        || refused({{!m_fields.agreed, kAgreementRequired},
                    {trimText(nickname).isEmpty(), kNicknameEmpty},
                    {!isValidEmail(email), kBadEmail},
                    {trimText(code).isEmpty(), kRegisterCodeEmpty},
                    {trimText(password).isEmpty(), kPasswordEmpty},
                    {password.size() < kMinimumPasswordLength, kPasswordTooShort},
                    {password != confirmation, kPasswordsDiffer}}))
        co_return false;
    beginRequest();

    QPointer<LoginFormModel> self(this);
    // confirmation can stand for the password because the last check found them equal. It goes
    // untrimmed, and blanks count towards the length: four letters with a blank on each side reach
    // the minimum of 6.
    auto failureOfTask =
        failureOf(m_api.submitRegistration(trimText(code), trimText(email), trimText(nickname), confirmation));
    const auto [failure] = co_await failureOfTask;
    if (!self)
        co_return false;
    m_fields.busy = false;
    if (failure)
        co_return showFailure(failure);
    // Registering does not sign in: the viewer goes on with an e-mail code.
    m_fields.registerMode = false;
    m_fields.tab = 1;
    setMessage(kRegistered);
    notify();
    co_return true;
}

bool asksForCaptcha(const QString &failureText)
{
    // Any one of these fragments is enough, wherever it stands. Without one, sendCodeWithCaptcha()
    // rethrows the refusal and shows no captcha.
    return failureText.contains(QStringLiteral("429101")) || failureText.contains(QStringLiteral("验证不通过"))
        || failureText.contains(QStringLiteral("验证失败"));
}

QCoro::Task<bool> LoginFormModel::sendVerificationCode(QString email, CaptchaPrompt prompt, QString type)
{
    // Returns without a message, so the text of the running or last send stays visible.
    if (m_fields.sendingCode || m_fields.countdown >= 1)
        co_return false;
    const QString address = trimText(email);
    if (!isValidEmail(address)) {
        refuse(kBadEmail);
        co_return false;
    }
    m_fields.sendingCode = true;
    // refuse() serves for progress texts as well; its notify() also tells the sendingCode flag set
    // above.
    refuse(kSendingCode);

    QPointer<LoginFormModel> self(this);
    bool sent = false;
    std::exception_ptr failure;
    try {
        auto sendCodeWithCaptchaTask = sendCodeWithCaptcha(address, std::move(prompt), type);
        sent = co_await sendCodeWithCaptchaTask;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    m_fields.sendingCode = false;
    if (failure)
        co_return showFailure(failure);
    if (!sent) {
        refuse(kCaptchaCancelled);
        co_return false;
    }
    // Not told yet: startCodeCountdown() notifies once the countdown is set, so the text, the
    // cleared flag and the 60 go out in one signal.
    setMessage(kCodeSent);
    startCodeCountdown();
    co_return true;
}

QCoro::Task<bool> LoginFormModel::sendCodeWithCaptcha(QString email, CaptchaPrompt prompt, QString type)
{
    QPointer<LoginFormModel> self(this);
    // A copy in the coroutine's own frame, because a request may outlast the model and its m_api.
    // The service behind it is only borrowed and must live on.
    const LoginApi api = m_api;
    QString uuid;
    QString dots;
    int answered = 0;
    // The first request carries no captcha answer, and each solved captcha leads to one more. With
    // kMaxCaptchaRounds at 3 that makes at most four requests; if the fourth is also refused for a
    // captcha, the loop throws.
    for (;;) {
        auto failureOfTask = failureOf(api.requestVerificationCode(dots, email, type, uuid));
        const auto [failure] = co_await failureOfTask;
        if (!failure)
            co_return true;
        if (!asksForCaptcha(errorText(failure)))
            std::rethrow_exception(failure);
        if (answered >= kMaxCaptchaRounds)
            throw AppError(kCaptchaRoundsUsed);
        // A dialog that has gone shows no captcha: the send just ends.
        if (!self || self->isDisposed())
            throw AppError(kCaptchaRequired);
        self->refuse(kCaptchaRequired);
        auto fetching = api.fetchCaptcha(type);
        const Captcha captcha = co_await fetching;
        // Without a prompt nobody can be asked, which ends like a viewer giving up.
        if (!prompt || !self || self->isDisposed())
            co_return false;
        auto asking = prompt(captcha);
        const std::optional<QString> answer = co_await asking;
        // An answer that comes after the dialog went is not sent.
        if (!answer || trimText(*answer).isEmpty() || !self || self->isDisposed())
            co_return false;
        // The answer belongs to this captcha, so uuid and dots must be replaced together before
        // the next request.
        uuid = captcha.uuid;
        dots = trimText(*answer);
        ++answered;
        if (self)
            self->refuse(kCaptchaPassed);
    }
}

void LoginFormModel::startCodeCountdown()
{
    // Drops a tick still pending from an earlier countdown, so that two chains of ticks never
    // count down together.
    m_countdownTimer.cancel();
    m_fields.countdown = kCodeCountdownSeconds;
    notify();
    armCountdownTick();
}

void LoginFormModel::armCountdownTick()
{
    QPointer<LoginFormModel> self(this);
    m_countdownTimer.start(std::chrono::seconds(1), [self] {
        if (self)
            self->tickCountdown();
    });
}

void LoginFormModel::tickCountdown()
{
    // A send that ends after dispose() can still arm a tick; it stops here and arms no other.
    if (m_disposed)
        return;
    // The timer fires once per start, so each tick arms the next. From 60, the first tick gives
    // 59, the 59th gives 1, and the 60th sets 0 and arms none.
    if (m_fields.countdown > 1) {
        --m_fields.countdown;
        armCountdownTick();
    } else {
        m_fields.countdown = 0;
    }
    notify();
}

void LoginFormModel::dispose()
{
    // Can run twice, from the dialog's tearDown() and from the destructor. Running requests are
    // not cancelled; notify() just stops telling their results.
    m_disposed = true;
    m_countdownTimer.cancel();
}

} // namespace tavik
