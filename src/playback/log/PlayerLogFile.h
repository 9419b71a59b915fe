#pragma once

#include <QString>

namespace tavik {

// Where the player log lives: "NORROW_LOG" when it is set and not blank (the
// value as given), otherwise "probe.log" in the data directory.
QString playerLogFile();

} // namespace tavik
