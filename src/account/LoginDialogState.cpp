/*
 * Runs one login dialog's actions: it reads the inputs, passes their text to the form model,
 * awaits the result, and hands a session to the caller before closing. setUp() works once and
 * tearDown() ends the dialog for good; between the two, m_mounted decides whether results still
 * count. Each coroutine here keeps a QPointer to the dialog and tests it after its co_await,
 * because the dialog may be deleted while a request runs.
 */
#include "LoginDialogState.h"

#include "CaptchaPrompt.h"
#include "views/RootNavigator.h"

#include <QPointer>

namespace tavik {

LoginDialogState::LoginDialogState(QObject *parent) : LoginDialogState(LoginApi::standard(), parent) {}

LoginDialogState::LoginDialogState(LoginApi api, QObject *parent) : QObject(parent), m_api(api)
{
    // The prompt is copied into running code requests and can outlive the dialog, so it captures a
    // guarded pointer instead of this.
    QPointer<LoginDialogState> self(this);
    m_captchaPrompt = [self](Captcha captcha) { return askCaptcha(self, std::move(captcha)); };
    m_form = new LoginFormModel(m_api, this);
    for (LoginTextInput *&input : m_inputs)
        input = new LoginTextInput(this);
}

// The form model and the inputs are children, which QObject deletes only after this body, so
// tearDown() can still use them.
LoginDialogState::~LoginDialogState() { tearDown(); }

QCoro::Task<std::optional<QString>> LoginDialogState::askCaptcha(QPointer<LoginDialogState> self, Captcha captcha)
{
    // A dialog that closed meanwhile shows no captcha.
    if (!self || !self->m_mounted)
        throw AppError(login_text::kCaptchaRequired);
    QPointer<NavigatorRoute> route = openCaptchaDialog(captcha);
    // Kept so that the captcha goes with this dialog, however it closes.
    self->m_captchaRoute = route;
    // Taps on the captcha dialog must not reach the controls beneath it.
    self->setCaptchaOpen(true);
    auto asking = captchaAnswer(route);
    const std::optional<QString> answer = co_await asking;
    // A dialog torn down while the captcha was open counts as a viewer who gave up.
    if (!self || !self->m_mounted)
        co_return std::nullopt;
    self->setCaptchaOpen(false);
    co_return answer;
}

void LoginDialogState::setUp()
{
    if (m_mounted || m_tornDown)
        return;
    m_mounted = true;
}

void LoginDialogState::tearDown()
{
    if (m_tornDown)
        return;
    // The flags change first, so that whatever the steps below set off, such as a captcha answer
    // ending, already finds the dialog unmounted.
    m_mounted = false;
    m_tornDown = true;
    m_form->dispose();
    if (NavigatorRoute *captcha = m_captchaRoute)
        captcha->close();
    // Passwords and codes do not outlive the dialog.
    for (LoginTextInput *input : m_inputs)
        input->clear();
    m_onSession = nullptr;
    m_closer = nullptr;
    m_captchaPrompt = nullptr;
}

void LoginDialogState::submitPasswordForm()
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    finishWithSession(m_form->loginWithPassword(loginAccount()->text(), loginPassword()->text()));
}

void LoginDialogState::submitCodeForm()
{
    finishWithSession(m_form->loginWithCode(loginCode()->text(), loginEmail()->text()));
}

QCoro::Task<> LoginDialogState::finishWithSession(QCoro::Task<SessionPtr> login)
{
    QPointer<LoginDialogState> self(this);
    const SessionPtr session = co_await login;
    // A null session needs nothing here: either the model shows the reason, or another request was
    // already running.
    if (session && self)
        self->acceptSession(session);
}

void LoginDialogState::acceptSession(SessionPtr session)
{
    if (!m_mounted || !session)
        return;
    QPointer<LoginDialogState> self(this);
    // Taken first: the callback may close the dialog itself.
    SessionCallback onSession = m_onSession;
    if (onSession)
        onSession(std::move(session));
    if (self)
        self->close();
}

void LoginDialogState::submitRegisterForm() { runRegistration(); }

QCoro::Task<> LoginDialogState::runRegistration()
{
    QPointer<LoginDialogState> self(this);
    auto registering = m_form->registerAccount(registerCode()->text(), registerConfirmation()->text(),
                                               registerEmail()->text(), registerNickname()->text(),
                                               registerPassword()->text());
    const bool registered = co_await registering;
    if (!registered || !self || !self->m_mounted)
        co_return;
    // The form is now on the e-mail code tab, so the registered address is carried over, trimmed
    // as it was sent.
    loginEmail()->setText(trimText(registerEmail()->text()));
    loginCode()->clear();
    registerPassword()->clear();
    registerConfirmation()->clear();
}

void LoginDialogState::requestLoginCode() { requestCodeForForm(loginEmail(), QStringLiteral("login")); }

void LoginDialogState::requestRegisterCode() { requestCodeForForm(registerEmail(), QStringLiteral("Reg")); }

void LoginDialogState::requestCodeForForm(LoginTextInput *email, const QString &type)
{
    if (!m_mounted)
        return;
    m_form->sendVerificationCode(email->text(), m_captchaPrompt, type);
}

void LoginDialogState::setCaptchaOpen(bool open)
{
    if (open == m_captchaOpen)
        return;
    m_captchaOpen = open;
    emit captchaOpenChanged();
}

void LoginDialogState::close()
{
    if (!m_mounted)
        return;
    // Calls a copy, because closing may lead to tearDown(), which empties m_closer during the
    // call.
    if (std::function<void()> closer = m_closer)
        closer();
}

} // namespace tavik
