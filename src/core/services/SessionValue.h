#pragma once

#include "models/AccountModels.h"

#include <memory>

namespace tavik {

// A session is compared by identity: every session read from a reply is a
// new one, even when its values equal the current ones.
using SessionPtr = std::shared_ptr<const UserSession>;

// The one shared empty session (a viewer who is not signed in); it points at
// emptyUserSession().
const SessionPtr &emptySession();

// A new session holding `session`, or the shared empty session when
// `session` is emptyUserSession() itself.
SessionPtr makeSession(const UserSession &session);

} // namespace tavik
