#pragma once

#include <QLoggingCategory>

namespace tavik {

// Developer diagnostics of the facades; off below warnings by default. Only
// command names are ever written here, never payloads or replies.
Q_DECLARE_LOGGING_CATEGORY(lcServices)

} // namespace tavik
