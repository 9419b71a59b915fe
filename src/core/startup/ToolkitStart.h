#pragma once

#include "startup/ErrorHooks.h"

#include <memory>

namespace tavik {

// What a start that cannot open a display says on standard error.
inline constexpr const char *kNoDisplayText =
    "no display available: run inside a graphical session, or under xvfb-run";

// Creates the application object. The toolkit's own reports while it starts
// are held back: when it cannot open its display (it would otherwise abort
// with advice that does not help), the cause goes to the crash log, the one
// line above to standard error, and the process ends with status 1. A start
// that succeeds passes the held reports on as they came.
std::unique_ptr<GuardedApplication> startToolkit(int &argc, char **argv);

} // namespace tavik
