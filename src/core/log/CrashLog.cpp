/*
 * Records errors in crash.log with a cap for each run and folding of quick repeats, and moves an
 * oversized log aside. An entry is judged, counted and composed under the state mutex, then
 * appended after its release, so slow file access does not block the counters.
 */
#include "log/CrashLog.h"

#include "log/AppDataDirectory.h"
#include "log/AppLog.h"
#include "time/Clock.h"

#include <QFile>
#include <QFileInfo>
#include <mutex>

namespace tavik {

namespace {
CrashLogState &state()
{
    static CrashLogState s;
    return s;
}
std::mutex &stateMutex()
{
    static std::mutex m;
    return m;
}
} // namespace

const CrashLogState &crashLogState() { return state(); }
void resetCrashLogStateForTest() { state() = CrashLogState{}; }

void writeCrashLog(const QString &tag, const QString &message, const QString &stack)
{
    try {
        QByteArray entry;
        {
            std::lock_guard lock(stateMutex());
            CrashLogState &s = state();
            if (s.entriesWritten >= kCrashLogEntryCap)
                return;
            const qint64 now = Clock::instance().wallMicros();
            const QString key = tag + QLatin1Char('|') + message;
            // Whole seconds, rounded down: 1'999'999 microseconds count as 1 and are suppressed,
            // 2'000'000 are written. Repeats do not move the time of the last write, so a steady
            // error still appears about every 2 s.
            const qint64 elapsedSeconds = (now - s.lastWrittenAtMicros) / 1'000'000;
            if (key == s.lastKey && elapsedSeconds < 2) {
                ++s.suppressedRepeats;
                return;
            }
            QString text;
            // The count belongs to the entry before this one, and reaches the file only when
            // another entry is written.
            if (s.suppressedRepeats >= 1)
                text += QStringLiteral("(前一条目重复 %1 次已省略)\n").arg(s.suppressedRepeats);
            s.lastKey = key;
            s.lastWrittenAtMicros = now;
            s.suppressedRepeats = 0;
            ++s.entriesWritten;
            text += QLatin1Char('[') + formatLogTimestamp(now) + QStringLiteral("] ") + tag
                    + QLatin1Char('\n') + message + QStringLiteral("\n\nStack:\n") + stack
                    + QLatin1Char('\n');
            // The counter already includes this entry, so the 300th carries the closing notice and
            // later calls return at the top.
            if (s.entriesWritten == kCrashLogEntryCap)
                text += QStringLiteral("(本会话错误条目已达上限，后续不再记录)\n");
            text += QStringLiteral("\n---\n\n");
            entry = text.toUtf8();
        }
        appendToDataFile(QStringLiteral("crash.log"), entry);
    } catch (...) {
    }
}

void rotateCrashLog()
{
    try {
        ensureAppDataDirectory();
        const QString current = appDataFile(QStringLiteral("crash.log"));
        const QFileInfo info(current);
        if (!info.exists() || info.size() <= kCrashLogRotateBytes)
            return;
        const QString previous = appDataFile(QStringLiteral("crash.prev.log"));
        // QFile::rename does not overwrite, so the older log must go first. If it can't be
        // removed, the current log stays where it is.
        if (QFile::exists(previous) && !QFile::remove(previous))
            return;
        QFile::rename(current, previous);
    } catch (...) {
    }
}

} // namespace tavik
