/*
 * Connects the authentication service to the shell at start and at logout. Both functions are
 * coroutines, so whatever they use after an await must be guarded or owned by them.
 */
#include "SessionActions.h"

#include "log/AppLog.h"
#include "shell/MainShellState.h"
#include "startup/ErrorHooks.h"

#include <QDebug>
#include <QPointer>

namespace tavik {

QCoro::Task<> refreshUserOnStart(MainShellState &shell, AuthService &auth)
{
    // The references may dangle once the coroutine suspends, so later steps go through these
    // guarded pointers.
    QPointer<MainShellState> self(&shell);
    QPointer<AuthService> facade(&auth);
    writeAppLog(QStringLiteral("HOME auth.refresh.start"));
    std::exception_ptr failure;
    try {
        auto refreshing = auth.refreshUserInfo();
        SessionPtr session = co_await refreshing;
        if (self && self->isMounted())
            self->applySessionToShell(std::move(session));
        writeAppLog(QStringLiteral("HOME auth.refresh.ok"));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    const QString text = errorText(failure);
    writeAppLog(QStringLiteral("HOME auth.refresh.error ") + text);
    qDebug().noquote() << QStringLiteral("auth get user info failed: ") + text;
    if (!self || !self->isMounted())
        co_return;
    // At most once per shell: a second failure is only logged.
    self->scheduleUserRefreshRetry([self, facade] {
        // Both objects are checked again because time passes before the retry. It runs this whole
        // function anew, detached since nobody awaits it.
        if (self && facade)
            startDetached(refreshUserOnStart(*self, *facade));
    });
}

QCoro::Task<> logout(SessionCallback onSession, std::function<void()> closePopup, AuthService &auth)
{
    auto ending = auth.endSession();
    co_await ending;
    // If endSession throws, neither callback runs. Either may be empty, and the session is handed
    // over before the popup closes.
    if (onSession)
        onSession(emptySession());
    if (closePopup)
        closePopup();
}

} // namespace tavik
