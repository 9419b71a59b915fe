#pragma once

#include <QString>

namespace tavik {

// The body as it is shown: trimmed, and protocol-relative addresses in
// quoted src and href attributes (data-src too) completed with "https:".
QString rewriteAnnouncementHtml(const QString &content);

} // namespace tavik
