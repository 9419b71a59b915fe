#pragma once

#include "settings/FileWorkQueue.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <chrono>
#include <vector>

namespace tavik {

class PlayerLog;

// The one writer of player-log files: a single background thread that runs
// resets and appends strictly in the order they were handed over, so the main
// thread never waits on the disk and no write overtakes an earlier one. At exit
// it flushes the lines still buffered by live logs and waits for the writes.
class PlayerLogWriter {
public:
    static PlayerLogWriter &instance();

    // Creates the parent folder when missing, then empties the file.
    QFuture<void> reset(const QString &path);
    // Creates the parent folder when missing, then appends the bytes.
    QFuture<void> append(const QString &path, QByteArray bytes);
    // Waits at most `budget` for every queued write; false on time-out.
    bool waitForWrites(std::chrono::milliseconds budget);

    // Logs whose buffered lines the exit drain flushes.
    void track(PlayerLog *log);
    void untrack(PlayerLog *log);

    PlayerLogWriter(const PlayerLogWriter &) = delete;
    PlayerLogWriter &operator=(const PlayerLogWriter &) = delete;

private:
    PlayerLogWriter();
    bool drainAtExit(std::chrono::milliseconds budget);

    FileWorkQueue m_queue{1};
    std::vector<PlayerLog *> m_live;
};

} // namespace tavik
