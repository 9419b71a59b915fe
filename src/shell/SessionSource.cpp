#include "SessionSource.h"

#include "AccountModels.h"

namespace tavik {

SessionPtr signedOutSession()
{
    static const SessionPtr empty = std::make_shared<const UserSession>();
    return empty;
}

ValueSessionSource::ValueSessionSource(QObject *parent) : SessionSource(parent), m_session(signedOutSession()) {}

void ValueSessionSource::publish(SessionPtr session)
{
    m_session = session ? std::move(session) : signedOutSession();
    emit sessionChanged();
}

} // namespace tavik
