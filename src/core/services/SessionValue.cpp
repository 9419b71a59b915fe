#include "services/SessionValue.h"

namespace tavik {

const SessionPtr &emptySession()
{
    // Owns nothing: the empty session is a constant of the models.
    static const SessionPtr empty(std::shared_ptr<void>(), &emptyUserSession());
    return empty;
}

SessionPtr makeSession(const UserSession &session)
{
    if (&session == &emptyUserSession())
        return emptySession();
    return std::make_shared<const UserSession>(session);
}

} // namespace tavik
