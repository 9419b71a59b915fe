/*
 * Supplies the current session from a held value or from the account service, with one signal for
 * both.
 */
#include "SessionSource.h"

#include "services/AuthService.h"

namespace tavik {

ValueSessionSource::ValueSessionSource(QObject *parent) : SessionSource(parent), m_session(emptySession()) {}

void ValueSessionSource::publish(SessionPtr session)
{
    // Null is replaced here, so current() never returns a null published by a caller.
    m_session = session ? std::move(session) : emptySession();
    emit sessionChanged();
}

AuthSessionSource::AuthSessionSource(AuthService &auth, QObject *parent) : SessionSource(parent), m_auth(auth)
{
    connect(&auth, &AuthService::sessionChanged, this, &SessionSource::sessionChanged);
}

SessionPtr AuthSessionSource::current() const { return m_auth.session(); }

} // namespace tavik
