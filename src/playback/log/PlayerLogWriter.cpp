/*
 * Runs each reset and append as a task on a one-thread queue; a task opens the file, writes and
 * closes it again. Failures are printed to standard error under a tag rather than passed on, so a
 * finished future does not prove that the bytes reached the file. Live logs register themselves
 * here, which lets the exit drain collect their buffered lines before it waits for the queue.
 */
#include "playback/log/PlayerLogWriter.h"

#include "platform/LogFile.h"
#include "platform/Paths.h"
#include "playback/log/PlayerLog.h"
#include "startup/AppExit.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

namespace tavik {

namespace {

void reportFailure(const char *tag, const QString &error)
{
    // The log cannot record its own failure; standard error is the only witness.
    std::fprintf(stderr, "%s %s\n", tag, error.toUtf8().constData());
    std::fflush(stderr);
}

bool ensureParentFolder(const QString &path, QString *error)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (platform::makePrivateDirs(parent))
        return true;
    *error = QStringLiteral("cannot create folder ") + parent;
    return false;
}

// Catches everything, since it runs on the queue's thread, where no caller could handle an
// exception.
void writeFile(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode,
               const char *failureTag)
{
    try {
        QString error;
        if (!ensureParentFolder(path, &error)) {
            reportFailure(failureTag, error);
            return;
        }
        QFile file(path);
        // A link in the log's place is refused, not followed.
        if (!platform::openLogFile(file, mode)) {
            reportFailure(failureTag, qt_error_string(errno));
            return;
        }
        // A reset brings no bytes and leaves the emptying to the open mode. A short write counts
        // as a failure too.
        if (!bytes.isEmpty() && file.write(bytes) != bytes.size()) {
            reportFailure(failureTag, file.errorString());
            return;
        }
        // QFile buffers writes, so a full disk may show only here; the close in the destructor
        // would not report it.
        if (!file.flush())
            reportFailure(failureTag, file.errorString());
    } catch (const std::exception &e) {
        reportFailure(failureTag, QString::fromUtf8(e.what()));
    } catch (...) {
        reportFailure(failureTag, QStringLiteral("unknown error"));
    }
}

} // namespace

PlayerLogWriter &PlayerLogWriter::instance()
{
    static PlayerLogWriter writer;
    return writer;
}

PlayerLogWriter::PlayerLogWriter()
{
    // Registered with the first use of instance(), so a program that never logs adds no drain.
    AppExit::instance().addDrain([this](std::chrono::milliseconds budget) {
        return drainAtExit(budget);
    });
}

QFuture<void> PlayerLogWriter::reset(const QString &path)
{
    return m_queue.run([path] {
        writeFile(path, QByteArray(), QIODevice::WriteOnly | QIODevice::Truncate,
                  "PLAYER_LOG_RESET_ERROR");
    });
}

QFuture<void> PlayerLogWriter::append(const QString &path, QByteArray bytes)
{
    // The task owns its path and bytes because the caller returns before it runs.
    return m_queue.run([path, bytes = std::move(bytes)] {
        writeFile(path, bytes, QIODevice::WriteOnly | QIODevice::Append, "PLAYER_LOG_WRITE_ERROR");
    });
}

bool PlayerLogWriter::waitForWrites(std::chrono::milliseconds budget)
{
    return m_queue.waitForDone(budget);
}

// Not owned, and m_live has no lock: track, untrack and the drain belong on one thread.
void PlayerLogWriter::track(PlayerLog *log) { m_live.push_back(log); }

void PlayerLogWriter::untrack(PlayerLog *log) { std::erase(m_live, log); }

bool PlayerLogWriter::drainAtExit(std::chrono::milliseconds budget)
{
    // Copied: a flush never changes the list, but the drain must not depend on it.
    const std::vector<PlayerLog *> live = m_live;
    // Flushing comes first so that the wait below also covers the appends it queues.
    for (PlayerLog *log : live)
        log->flushPlayerLog();
    return waitForWrites(budget);
}

} // namespace tavik
