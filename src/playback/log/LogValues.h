#pragma once

#include <QString>
#include <chrono>

namespace tavik {

// How values are written in player-log lines: flags as true or false, times
// in whole milliseconds, reals in their shortest form that reads back as the
// same value with at least one decimal (75.0, 0.125).
QString logFlag(bool value);
qint64 wholeMs(std::chrono::microseconds time);
QString logReal(double value);
// The stack of the calling thread on one line (frames joined by " | "), for
// the "..._STACK" lines written where an error is caught.
QString logStack();

} // namespace tavik
