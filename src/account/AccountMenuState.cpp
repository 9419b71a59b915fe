/*
 * Runs the account menu's logout and keeps the progress flag and error text that the views read.
 * The constructor installs a default logout, which turns this object and the shell into guarded
 * pointers before the service is asked, so either may be destroyed meanwhile. runLogout sets the
 * flag, awaits the installed logout and stores the failure's text when it throws. setOnLogout
 * replaces the default whole, including its hand-over to the shell and its close request.
 */
#include "AccountMenuState.h"

#include "LoginApi.h"
#include "SessionActions.h"
#include "error/AppError.h"
#include "shell/MainShellState.h"

#include <QPointer>
#include <exception>

namespace tavik {

namespace {
// The failure's own text, message and detail, not the viewer-facing description.
QString failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const AppError &error) {
        return error.toString();
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}
} // namespace

AccountMenuState::AccountMenuState(QObject *parent) : QObject(parent)
{
    // The logout of the header's menu: the empty session goes to the shell
    // (when there is one) only after the service answered.
    m_onLogout = [this]() -> QCoro::Task<> {
        // Read when the logout runs, not at construction, so a shell given later through setShell
        // is the one used.
        QPointer<MainShellState> shell(this->shell());
        QPointer<AccountMenuState> self(this);
        auto toShell = [shell](SessionPtr session) {
            if (shell)
                shell->applySessionToShell(std::move(session));
        };
        auto close = [self] {
            if (self)
                emit self->closeRequested();
        };
        return logout(toShell, close, accountAuth());
    };
}

MainShellState *AccountMenuState::shell() const { return qobject_cast<MainShellState *>(m_shell.data()); }

void AccountMenuState::setShell(MainShellState *shell)
{
    if (m_shell == shell)
        return;
    m_shell = shell;
    emit shellChanged();
}

QCoro::Task<> AccountMenuState::runLogout()
{
    if (m_loggingOut)
        co_return;
    m_loggingOut = true;
    m_errorText.reset();
    emit changed();
    if (!m_onLogout)
        co_return;
    QPointer<AccountMenuState> self(this);
    std::exception_ptr failure;
    try {
        auto ending = m_onLogout();
        co_await ending;
    } catch (...) {
        failure = std::current_exception();
    }
    // After a success the flag stays set and further calls return at the first check; a caught
    // failure clears it and allows another try.
    if (!failure || !self)
        co_return;
    m_loggingOut = false;
    m_errorText = failureText(failure);
    emit changed();
}

} // namespace tavik
