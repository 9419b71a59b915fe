#include "SessionSource.h"

#include "AccountModels.h"

namespace tavik {

SessionPtr emptySession()
{
    static const SessionPtr empty = std::make_shared<const UserSession>();
    return empty;
}

ValueSessionSource::ValueSessionSource(QObject *parent) : SessionSource(parent), m_session(emptySession()) {}

void ValueSessionSource::publish(SessionPtr session)
{
    m_session = session ? std::move(session) : emptySession();
    emit sessionChanged();
}

} // namespace tavik
