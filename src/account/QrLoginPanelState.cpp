/*
 * Runs a QR sign-in as a chain: loadTicket awaits startQrLogin, which stores the ticket and arms a
 * timer, and each poll either arms the next one or ends the chain. The panel may be hidden,
 * refreshed or destroyed during any await, so the coroutines hold a QPointer and the m_life value
 * they started with, and drop their result when either no longer matches. m_done marks a completed
 * sign-in, after which the ticket is neither polled nor given back.
 */
#include "QrLoginPanelState.h"

#include "LoginApi.h"
#include "LoginDialogState.h"
#include "models/ErrorText.h"

#include <algorithm>

namespace tavik {

using namespace qr_text;

namespace {

// Gives a ticket back to the service; best effort, nobody waits for it.
QCoro::Task<> cancelTicket(QPointer<AuthService> auth, QString sessionId)
{
    // Pointer and id are taken by value because this coroutine can outlive the panel that started
    // it.
    if (!auth)
        co_return;
    try {
        auto cancelling = auth->cancelQrLogin(sessionId);
        co_await cancelling;
    } catch (...) {
    }
}

} // namespace

bool isQrRateLimited(const QString &text)
{
    const QString t = trimText(text);
    // All three parts must be present: the word for QR code, one of two words for too often, and
    // the word for later. kRateLimited itself passes this test.
    return t.contains(QStringLiteral("二维码"))
        && (t.contains(QStringLiteral("超频")) || t.contains(QStringLiteral("频繁")))
        && t.contains(QStringLiteral("稍后"));
}

QString qrErrorText(const std::exception_ptr &failure)
{
    const QString text = describeError(failure);
    return isQrRateLimited(text) ? kRateLimited : text;
}

QrLoginPanelState::QrLoginPanelState(QObject *parent) : QrLoginPanelState(accountAuth(), parent) {}

QrLoginPanelState::QrLoginPanelState(AuthService &auth, QObject *parent) : QObject(parent), m_auth(auth) {}

QrLoginPanelState::~QrLoginPanelState()
{
    // The dialog closing removes the panel: polling stops, the ticket goes back.
    setShown(false);
}

void QrLoginPanelState::setDialogState(LoginDialogState *dialog)
{
    if (dialog == m_dialog)
        return;
    m_dialog = dialog;
    emit dialogStateChanged();
}

void QrLoginPanelState::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    if (!shown) {
        // The ticket is given back while m_ticket still holds it; raising m_life then makes
        // replies still under way stale.
        stopQrLogin();
        ++m_life;
        m_shown = false;
        emit shownChanged();
        return;
    }
    m_shown = true;
    ++m_life;
    m_done = false;
    // Dropping the old ticket here also keeps the next stopQrLogin from cancelling it a second
    // time.
    m_ticket.reset();
    m_statusText = kLoading;
    emit shownChanged();
    loadTicket();
}

void QrLoginPanelState::setQrStatus(const QString &text)
{
    if (text == m_statusText)
        return;
    m_statusText = text;
    emit changed();
}

QCoro::Task<> QrLoginPanelState::loadTicket()
{
    QPointer<QrLoginPanelState> self(this);
    const quint64 life = m_life;
    m_loading = true;
    m_failure.reset();
    emit changed();
    std::exception_ptr failure;
    try {
        auto starting = startQrLogin();
        co_await starting;
    } catch (...) {
        failure = std::current_exception();
    }
    // A stale life must not touch m_loading or m_failure, since a newer loadTicket may already
    // have set them for itself.
    if (!self || !self->isCurrent(life))
        co_return;
    m_loading = false;
    if (failure)
        m_failure = qrErrorText(failure);
    emit changed();
}

QCoro::Task<QrLoginTicket> QrLoginPanelState::startQrLogin()
{
    QPointer<QrLoginPanelState> self(this);
    QPointer<AuthService> auth(&m_auth);
    const quint64 life = m_life;
    QrLoginTicket ticket;
    std::exception_ptr failure;
    try {
        auto creating = m_auth.createQrLogin();
        ticket = co_await creating;
    } catch (...) {
        failure = std::current_exception();
    }
    // The rate-limit text goes into the status, and the failure is still rethrown so that
    // loadTicket can record it and end the loading state.
    if (failure) {
        if (self && self->isCurrent(life) && isQrRateLimited(describeError(failure)))
            self->setQrStatus(kRateLimited);
        std::rethrow_exception(failure);
    }
    if (!self || !self->isCurrent(life)) {
        // The panel went while the ticket was on its way: give it back at once.
        cancelTicket(auth, ticket.sessionId);
        // The caller still receives this ticket, but it is not stored and no poll is scheduled for
        // it.
        co_return ticket;
    }
    m_ticket = ticket;
    m_statusText = ticket.message;
    emit changed();
    scheduleQrPoll(ticket.sessionId, ticket.pollAfterMs);
    co_return ticket;
}

void QrLoginPanelState::scheduleQrPoll(const QString &sessionId, qint64 delayMs)
{
    // Cancelling first leaves at most one poll pending. A blank session id ends polling here.
    m_pollTimer.cancel();
    if (m_done || trimText(sessionId).isEmpty())
        return;
    QPointer<QrLoginPanelState> self(this);
    const quint64 life = m_life;
    // The floor applies to every delay: 300 ms becomes 800, while 2000 stays 2000.
    m_pollTimer.start(std::chrono::milliseconds(std::max(delayMs, kQrPollFloorMs)), [self, life, sessionId] {
        if (self && self->isCurrent(life))
            self->pollQrLogin(sessionId);
    });
}

QCoro::Task<> QrLoginPanelState::pollQrLogin(QString sessionId)
{
    if (m_done || !m_shown)
        co_return;
    QPointer<QrLoginPanelState> self(this);
    QPointer<AuthService> auth(&m_auth);
    const quint64 life = m_life;
    // Evaluated after each await and before members are used, because the panel may have gone or
    // another poll may have finished the sign-in.
    const auto gone = [&self, life] { return !self || !self->isCurrent(life) || self->m_done; };
    std::exception_ptr failure;
    try {
        auto checking = m_auth.checkQrLogin(sessionId);
        const QrLoginStatus status = co_await checking;
        if (gone())
            co_return;
        setQrStatus(status.message);
        if (status.status == QStringLiteral("logged_in")) {
            SessionPtr user;
            // A confirmed status may come without a usable session; the user is then fetched
            // separately. That is a second await, so the checks are repeated after it.
            if (status.session && status.session->loggedIn) {
                user = makeSession(*status.session);
            } else {
                auto refreshing = auth->refreshUserInfo();
                user = co_await refreshing;
            }
            if (gone())
                co_return;
            // Nothing is scheduled on this path, so polling ends with the message on show.
            if (!user || !user->loggedIn) {
                setQrStatus(kNoSession);
                co_return;
            }
            // Set before the session is handed out: if the dialog then closes and hides the panel,
            // stopQrLogin must not cancel a ticket that has just been used.
            m_done = true;
            m_pollTimer.cancel();
            // The reply's session becomes current, as after every other sign-in.
            m_auth.publishSession(user);
            if (m_dialog)
                m_dialog->acceptSession(user);
            co_return;
        }
        // The service's message stays visible and polling stops; refreshQrCode starts over with a
        // new ticket.
        if (status.status == QStringLiteral("cancelled") || status.status == QStringLiteral("expired"))
            co_return;
        // A delay of 0 becomes 1200 ms, whereas 500 passes through here and is raised to 800 by
        // scheduleQrPoll.
        scheduleQrPoll(sessionId, status.pollAfterMs < 1 ? kQrPollFallbackMs : status.pollAfterMs);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (gone())
        co_return;
    // A failed poll changes only the status text. The ticket stays and m_failure is untouched, so
    // the same code is polled again.
    setQrStatus(qrErrorText(failure));
    scheduleQrPoll(sessionId, kQrPollAfterFailureMs);
}

void QrLoginPanelState::stopQrLogin()
{
    m_pollTimer.cancel();
    // The ticket and m_life are left as they are; callers change them afterwards.
    if (m_done || !m_ticket)
        return;
    const QString id = trimText(m_ticket->sessionId);
    if (!id.isEmpty())
        cancelTicket(QPointer<AuthService>(&m_auth), id);
}

void QrLoginPanelState::refreshQrCode()
{
    if (!m_shown)
        return;
    stopQrLogin();
    // Replies for the previous ticket become stale before the new request starts, so they cannot
    // overwrite the new code.
    ++m_life;
    m_ticket.reset();
    m_statusText = kLoading;
    emit changed();
    loadTicket();
}

} // namespace tavik
