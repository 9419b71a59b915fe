#pragma once

#include <QString>

namespace tavik {

// A diagnostic line for the process's debug output only, never a log file:
// the local time in ISO-8601 form, a blank and the text.
void writeDebugLine(const QString &text);

} // namespace tavik
