#pragma once

#include "services/SessionValue.h"

#include <QObject>

#include <functional>

namespace tavik {

// Receives the new session once the viewer has signed in.
using SessionCallback = std::function<void(SessionPtr)>;

// What the login dialog registers: opens the dialog near `context` and calls
// `onSession` after a sign-in; it must call `onClosed` once when the dialog
// goes, however it goes.
using LoginDialogOpener =
    std::function<void(QObject *context, SessionCallback onSession, std::function<void()> onClosed)>;

// Opens the login dialog, at most one at a time: while a dialog opened
// through here is showing, a further call does nothing (its callback is never
// called). Until a dialog has registered, only notes the request in the
// diagnostics. Main thread only.
void showLoginDialog(QObject *context, SessionCallback onSession);

// Registers the process's login dialog (an empty opener removes it).
void setLoginDialogOpener(LoginDialogOpener opener);

// Whether a dialog opened through showLoginDialog is still showing.
bool isLoginDialogShowing();

} // namespace tavik
