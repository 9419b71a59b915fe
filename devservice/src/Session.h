#pragma once

#include "Json.h"
#include "ServiceState.h"

namespace devservice {

// The signed-in viewer as the login commands return it: a "session" object
// with the account's profile nested under "user".
Json loginSession(const ServiceState &state, const AccountState &account);
// The same viewer as "auth.get_user_info" returns it: flat, with only the
// profile's personal fields under "user".
Json userInfo(const ServiceState &state);

} // namespace devservice
