#pragma once

namespace tavik {

// Registers the watch page's feedback dialog, unless another one (a test's)
// is registered already: it opens on the root navigator, owns the dialog's
// state and closes once the report is sent.
void installFeedbackDialog();

} // namespace tavik
