#pragma once

namespace tavik {

// Wires the updater into the header's settings menu, once at start before the
// root view runs: "检查更新" opens the update dialog, and the header's quiet
// start-up check asks the update feed.
void installUpdater();

} // namespace tavik
