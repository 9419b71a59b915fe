#pragma once

#include <functional>

namespace tavik::platform {

// Runs `handler` on the calling (main) thread's event loop when the system
// asks the program to end (SIGTERM, SIGINT or SIGHUP on Linux), so that the
// program ends its own way. A second request while the first is handled ends
// the process at once, as the system would. Call once, after the
// application object exists.
void onTerminationRequest(std::function<void()> handler);

} // namespace tavik::platform
