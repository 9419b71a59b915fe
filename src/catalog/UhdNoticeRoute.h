#pragma once

namespace tavik {

// Registers the 4K notice dialog with showUhdNoticeDialog, unless another
// one (a test's) is registered already: it opens on the root navigator and
// a click beside it does not close it.
void installUhdNoticeDialog();

} // namespace tavik
