#pragma once

#include <QString>

namespace tavik::platform {

// Names the calling thread for the operating system (debuggers, process
// lists, libraries that record their callers). The system keeps only a short
// name; a longer one keeps its end, where the members of one family of
// threads differ ("...-worker-0", "...-worker-1").
void setCurrentThreadName(const QString &name);

} // namespace tavik::platform
