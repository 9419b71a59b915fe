#pragma once

namespace tavik {

// Registers the outside-comment dialog as the players' dialog, unless one
// (a test's) is registered already: it opens on the root navigator, a click
// beside it closes it, and its state goes with it.
void installExternalDanmakuDialog();

} // namespace tavik
