#pragma once

#include "models/AccountModels.h"
#include "services/CommandTransport.h"
#include "services/SessionValue.h"

#include <QObject>

namespace tavik {

// Login, registration, the session, logout and QR login. Holds the
// observable current session of the process; only publishSession writes it.
// Main thread only. Never writes a payload, a reply, a password, a code or a
// token anywhere.
class AuthService final : public QObject {
    Q_OBJECT
public:
    explicit AuthService(CommandTransport transport = defaultCommandTransport(), QObject *parent = nullptr);

    // Made on first use, never destroyed.
    static AuthService &instance();

    // The current session; the shared empty session until a sign-in.
    const SessionPtr &session() const { return m_session; }

    // Makes `session` current; sessionChanged is emitted unless it is the one
    // already current (compared by identity).
    void publishSession(SessionPtr session);
    void publishSession(const UserSession &session);

    // These three publish the session they return.
    QCoro::Task<SessionPtr> refreshUserInfo();
    QCoro::Task<SessionPtr> submitCodeLogin(QString email, QString code);
    QCoro::Task<SessionPtr> submitPasswordLogin(QString account, QString password, bool remember);

    QCoro::Task<> requestVerificationCode(QString type, QString email, QString uuid, QString dots);
    QCoro::Task<Captcha> fetchCaptcha(QString type);
    QCoro::Task<> submitRegistration(QString userName, QString email, QString code, QString password);
    // Publishes the empty session whether or not the command succeeds; a
    // failure passes on afterwards.
    QCoro::Task<> endSession();

    // A QR login does not touch the current session; its status carries the
    // session to the account screens.
    QCoro::Task<QrLoginTicket> createQrLogin();
    QCoro::Task<QrLoginStatus> checkQrLogin(QString sessionId);
    // Nothing is sent for an empty session id.
    QCoro::Task<> cancelQrLogin(QString sessionId);

signals:
    void sessionChanged();

private:
    QCoro::Task<Json> send(QString command, Json payload);
    // Publishes `session` unless this object is gone, and hands it back.
    QCoro::Task<SessionPtr> sendLogin(QString command, Json payload);

    CommandTransport m_transport;
    SessionPtr m_session;
};

} // namespace tavik
