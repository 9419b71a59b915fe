#pragma once

#include <QLoggingCategory>

namespace tavik::media {
// Developer diagnostics of the media layer; off below warnings by default.
Q_DECLARE_LOGGING_CATEGORY(lcMedia)
} // namespace tavik::media
