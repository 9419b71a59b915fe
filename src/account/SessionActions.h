#pragma once

#include "services/AuthService.h"
#include "services/LoginDialogHook.h"

#include <functional>

namespace tavik {

class MainShellState;

// The signed-in user asked for again when the main shell starts: publishes
// the service's session and hands it to the shell, with the three
// "HOME auth.refresh." lines. After a first failure it tries once more 30 s
// later, while the shell is mounted. Never fails.
QCoro::Task<> refreshUserOnStart(MainShellState &shell, AuthService &auth);

// The account menu's logout: ends the session (signed out even when the
// service cannot be told), then, only after success, hands the empty session
// to `onSession` and closes the menu with `closePopup`. A failure passes on.
QCoro::Task<> logout(SessionCallback onSession, std::function<void()> closePopup, AuthService &auth);

} // namespace tavik
