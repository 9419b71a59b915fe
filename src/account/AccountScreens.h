#pragma once

namespace tavik {

// Wires the account screens into the program, once at start before the
// root view runs: the login dialog behind showLoginDialog, the watch page's
// route, and the start-up user refresh of the main shell.
void installAccountScreens();

// Registers the login dialog with showLoginDialog: it opens on the root
// navigator, closes on a click beside it, and hands the caller the new
// session after a sign-in.
void installLoginDialog();

} // namespace tavik
