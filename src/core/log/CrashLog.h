#pragma once

#include <QString>

namespace tavik {

// Process-wide counters of the crash log; they live for the run.
struct CrashLogState {
    int entriesWritten = 0;
    QString lastKey;
    qint64 lastWrittenAtMicros = 0; // wall-clock microseconds since the epoch
    int suppressedRepeats = 0;
};

inline constexpr int kCrashLogEntryCap = 300;
inline constexpr qint64 kCrashLogRotateBytes = 1'048'576;

// Appends one entry (tag, message, stack) to crash.log: at most 300 a run,
// repeats of the same tag and message within 2 s counted, not written.
void writeCrashLog(const QString &tag, const QString &message, const QString &stack);
// Moves a crash.log over 1 MiB to crash.prev.log. Run once at start.
void rotateCrashLog();

// For tests: the current counters, and a reset to a fresh run.
const CrashLogState &crashLogState();
void resetCrashLogStateForTest();

} // namespace tavik
