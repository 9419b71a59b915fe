#include "MediaCache.h"

#include "platform/Paths.h"
#include "platform/SystemMemory.h"
#include "time/Clock.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <stdexcept>

#ifdef Q_OS_UNIX
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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
    // The temporary folder is everyone's: the cache folder must be ours.
    const QString dir = platform::ownPrivateFolder(mediaCacheDirPath());
    if (dir.isEmpty())
        throw std::runtime_error("no private media cache folder in the temporary folder");
    pruneMediaCache(dir); // not awaited: pruning must never hold up the player
    return dir;
}

namespace {
#ifdef Q_OS_UNIX
// The folder and every entry are judged as they are, never through a link:
// a link planted in place of the folder or of a file deletes nothing.
void pruneNow(const QString &dir, const QDateTime &cutoff)
{
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR *listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return;
    }
    const qint64 limit = cutoff.toSecsSinceEpoch();
    while (const dirent *entry = ::readdir(listing)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st {};
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
            continue;
        if (qint64(st.st_mtim.tv_sec) < limit)
            ::unlinkat(fd, name, 0); // a file that cannot go stays
    }
    ::closedir(listing); // closes fd too
}
#else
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
#endif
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
