#include "playback/log/PlayerLogWriter.h"

#include "platform/Paths.h"
#include "playback/log/PlayerLog.h"
#include "startup/AppExit.h"

#include <QFile>
#include <QFileInfo>
#include <QPromise>
#include <algorithm>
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
        if (!file.open(mode)) {
            reportFailure(failureTag, file.errorString());
            return;
        }
        if (!bytes.isEmpty() && file.write(bytes) != bytes.size()) {
            reportFailure(failureTag, file.errorString());
            return;
        }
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
    m_pool.setMaxThreadCount(1);
    AppExit::instance().addDrain([this](std::chrono::milliseconds budget) {
        return drainAtExit(budget);
    });
}

QFuture<void> PlayerLogWriter::reset(const QString &path)
{
    return enqueue([path] {
        writeFile(path, QByteArray(), QIODevice::WriteOnly | QIODevice::Truncate,
                  "PLAYER_LOG_RESET_ERROR");
    });
}

QFuture<void> PlayerLogWriter::append(const QString &path, QByteArray bytes)
{
    return enqueue([path, bytes = std::move(bytes)] {
        writeFile(path, bytes, QIODevice::WriteOnly | QIODevice::Append, "PLAYER_LOG_WRITE_ERROR");
    });
}

QFuture<void> PlayerLogWriter::enqueue(std::function<void()> write)
{
    // A promise rather than QtConcurrent::run: waiting on a QtConcurrent future
    // may run its task at once on the waiting thread, ahead of earlier writes.
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    m_pool.start([promise, write = std::move(write)] {
        write();
        promise->finish();
    });
    return future;
}

bool PlayerLogWriter::waitForWrites(std::chrono::milliseconds budget)
{
    return m_pool.waitForDone(int(std::max<qint64>(0, budget.count())));
}

void PlayerLogWriter::track(PlayerLog *log) { m_live.push_back(log); }

void PlayerLogWriter::untrack(PlayerLog *log) { std::erase(m_live, log); }

bool PlayerLogWriter::drainAtExit(std::chrono::milliseconds budget)
{
    // Copied: a flush never changes the list, but the drain must not depend on it.
    const std::vector<PlayerLog *> live = m_live;
    for (PlayerLog *log : live)
        log->flushPlayerLog();
    return waitForWrites(budget);
}

} // namespace tavik
