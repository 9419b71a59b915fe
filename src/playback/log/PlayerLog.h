#pragma once

#include "time/OneShotTimer.h"

#include <QFuture>
#include <QString>
#include <QStringList>
#include <chrono>

namespace tavik {

// The player log of one player view. Appending only stores the stamped line;
// lines go to the file in batches (250 ms after the first waiting line, or at
// once when 32 are waiting), each batch written after the one before it.
// Lines still waiting when the log is destroyed or the program exits are
// written then. Main thread only.
class PlayerLog {
public:
    static constexpr int kBatchLines = 32;
    static constexpr std::chrono::milliseconds kFlushDelay{250};

    explicit PlayerLog(QString file);
    ~PlayerLog();
    PlayerLog(const PlayerLog &) = delete;
    PlayerLog &operator=(const PlayerLog &) = delete;

    const QString &file() const { return m_file; }

    // Empties the file; the view's first lines are written after it.
    QFuture<void> resetPlayerLog();
    // Adds "<local time> <text>" to the batch. Never fails, never waits.
    void appendPlayerLog(const QString &text);
    // Hands the waiting lines to the writer; the future of the last write.
    QFuture<void> flushPlayerLog();
    // Tear-down: the batch is flushed explicitly, not by the timer.
    void cancelFlushTimer() { m_flushTimer.cancel(); }

    int waitingLines() const { return int(m_buffer.size()); }
    bool flushTimerArmed() const { return m_flushTimer.isActive(); }
    // Batches handed to the writer so far (resets not counted).
    int writesStarted() const { return m_writesStarted; }

private:
    QString m_file;
    QStringList m_buffer;
    OneShotTimer m_flushTimer;
    QFuture<void> m_writeChain;
    int m_writesStarted = 0;
};

} // namespace tavik
