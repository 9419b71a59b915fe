#pragma once

#include "services/SessionValue.h"

#include <QObject>
#include <memory>

namespace tavik {

class AuthService;

// Where the shell takes the signed-in viewer from: the account facade's
// observable current session. Anything that publishes sessions can stand in.
class SessionSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual SessionPtr current() const = 0;

signals:
    // The current session was replaced.
    void sessionChanged();
};

// A session source that holds its value itself; the default until the
// account facade is wired in, and the one tests drive.
class ValueSessionSource final : public SessionSource {
    Q_OBJECT
public:
    explicit ValueSessionSource(QObject *parent = nullptr);
    SessionPtr current() const override { return m_session; }
    // Publishes `session` (null stands for the empty session) and notifies.
    void publish(SessionPtr session);

private:
    SessionPtr m_session;
};

// The account facade's current session.
class AuthSessionSource final : public SessionSource {
    Q_OBJECT
public:
    explicit AuthSessionSource(AuthService &auth, QObject *parent = nullptr);
    SessionPtr current() const override;

private:
    AuthService &m_auth;
};

} // namespace tavik
