#include "MediaCache.h"

#include "platform/Paths.h"
#include "platform/SystemMemory.h"
#include "time/Clock.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace tavik::media {

namespace {
constexpr qint64 kMiB = 1024 * 1024;
constexpr quint64 kGiB = 1024ull * 1024 * 1024;
constexpr qint64 kPruneAgeSeconds = 48 * 3600;
} // namespace

qint64 mediaCacheBudgetFor(std::optional<quint64> total)
{
    if (!total)
        return 128 * kMiB;
    if (*total < 4 * kGiB)
        return 32 * kMiB;
    if (*total < 8 * kGiB)
        return 64 * kMiB;
    return 128 * kMiB;
}

qint64 computeMediaCacheBudget(const platform::SystemMemory &memory)
{
    std::optional<quint64> total;
    try {
        total = memory.totalPhysicalBytes();
    } catch (...) {
        total.reset();
    }
    return mediaCacheBudgetFor(total);
}

qint64 mediaCacheBudget()
{
    static const qint64 budget = computeMediaCacheBudget(platform::SystemMemory::instance());
    return budget;
}

QString mediaCacheDirPath()
{
    return QDir(platform::tempFolder()).filePath(QStringLiteral("tavik-norrow-cache"));
}

QString prepareMediaCacheDir()
{
    const QString dir = mediaCacheDirPath();
    platform::makePrivateDirs(dir);
    pruneMediaCache(dir); // not awaited: pruning must never hold up the player
    return dir;
}

namespace {
void pruneNow(const QString &dir, const QDateTime &cutoff)
{
    QDir d(dir);
    if (!d.exists())
        return;
    const QFileInfoList entries = d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries) {
        if (!info.isFile() || info.isSymLink())
            continue;
        if (info.lastModified() < cutoff)
            QFile::remove(info.absoluteFilePath()); // a file that cannot go stays
    }
}
} // namespace

QCoro::Task<void> pruneMediaCache(QString dir)
{
    const QDateTime cutoff = Clock::instance().now().addSecs(-kPruneAgeSeconds);
    QFuture<void> work = QtConcurrent::run(pruneNow, dir, cutoff);
    try {
        co_await work;
    } catch (...) {
        // Pruning reports nothing.
    }
}

} // namespace tavik::media
