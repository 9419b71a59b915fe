#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tavik::platform {

namespace {

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

int openRetrying(const char *path, int flags)
{
    int fd;
    do {
        fd = ::open(path, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

class FdGuard {
public:
    explicit FdGuard(int fd) : m_fd(fd) {}
    ~FdGuard()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FdGuard(const FdGuard &) = delete;
    FdGuard &operator=(const FdGuard &) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

BoundedRead readRegularFile(const QString &path, qint64 maxBytes)
{
    BoundedRead result;
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking so that opening a pipe does not wait for a writer.
    FdGuard fd(openRetrying(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        const int code = errno;
        // A plain file where a folder of the path belongs: nothing is there either.
        if (code == ENOENT || code == ENOTDIR)
            result.outcome = BoundedRead::Outcome::Missing;
        else
            result.outcome = code == ELOOP ? BoundedRead::Outcome::NotRegularFile : BoundedRead::Outcome::Failed;
        result.error = code == ELOOP ? QStringLiteral("is a symbolic link") : systemError(code);
        return result;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        result.error = systemError(errno);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.outcome = BoundedRead::Outcome::NotRegularFile;
        result.error = S_ISDIR(info.st_mode) ? systemError(EISDIR) : QStringLiteral("not a regular file");
        return result;
    }
    if (info.st_size > maxBytes) {
        result.outcome = BoundedRead::Outcome::TooLarge;
        return result;
    }
    // The size can change under us: read until the end, but never past the limit.
    QByteArray bytes;
    bytes.resize(qsizetype(std::min<qint64>(info.st_size, maxBytes)) + 1);
    qint64 filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (filled > maxBytes) {
                result.outcome = BoundedRead::Outcome::TooLarge;
                return result;
            }
            bytes.resize(qsizetype(std::min<qint64>(filled * 2 + 1, maxBytes + 1)));
        }
        const ssize_t n = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            result.error = systemError(errno);
            return result;
        }
        if (n == 0)
            break;
        filled += n;
    }
    if (filled > maxBytes) {
        result.outcome = BoundedRead::Outcome::TooLarge;
        return result;
    }
    bytes.truncate(qsizetype(filled));
    result.outcome = BoundedRead::Outcome::Read;
    result.bytes = std::move(bytes);
    return result;
}

bool entryExists(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

QString replaceFileAtomically(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp = target + ".XXXXXX";
    // mkstemp creates the file new (O_EXCL) and private to the user.
    FdGuard fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return systemError(errno);
    // Held until the file is closed; a lock it cannot take is no reason to fail.
    ::flock(fd.get(), LOCK_EX | LOCK_NB);
    const auto fail = [&](int code) {
        ::close(fd.release());
        ::unlink(temp.constData());
        return systemError(code);
    };
    if (!writeAll(fd.get(), bytes.constData(), bytes.size()))
        return fail(errno ? errno : EIO);
    if (::fsync(fd.get()) != 0)
        return fail(errno);
    // rename() replaces the directory entry itself: a link there is replaced,
    // its target is never opened. The file stays open (and locked) until it
    // has its name, so no cleaner takes it for a leftover; after the sync a
    // close has nothing left to report.
    if (::rename(temp.constData(), target.constData()) != 0)
        return fail(errno);
    ::close(fd.release());
    // The rename reaches the disk with the folder's entry.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    FdGuard dir(openRetrying(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return {};
}

namespace {

// The names mkstemp gives: the target's, a dot and six of [A-Za-z0-9].
bool isTemporaryNameOf(const QByteArray &name, const QByteArray &target)
{
    if (name.size() != target.size() + 7 || !name.startsWith(target) || name.at(target.size()) != '.')
        return false;
    for (qsizetype i = target.size() + 1; i < name.size(); ++i) {
        const char c = name.at(i);
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

} // namespace

int removeLeftoverTemporaries(const QString &path)
{
    const QFileInfo info(path);
    const QByteArray target = QFile::encodeName(info.fileName());
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const int dirFd = openRetrying(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dirFd < 0)
        return 0;
    // The listing owns the descriptor from here on.
    DIR *listing = ::fdopendir(dirFd);
    if (!listing) {
        ::close(dirFd);
        return 0;
    }
    int removed = 0;
    while (const dirent *entry = ::readdir(listing)) {
        const QByteArray name(entry->d_name);
        if (!isTemporaryNameOf(name, target))
            continue;
        struct stat before {};
        if (::fstatat(dirFd, name.constData(), &before, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(before.st_mode)
            || before.st_uid != ::geteuid())
            continue;
        FdGuard file(::openat(dirFd, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (file.get() < 0)
            continue;
        struct stat opened {};
        // The entry could have been swapped between the look and the open.
        if (::fstat(file.get(), &opened) != 0 || opened.st_ino != before.st_ino || opened.st_dev != before.st_dev)
            continue;
        // Locked: a save of a running program is writing it.
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (::unlinkat(dirFd, name.constData(), 0) == 0)
            ++removed;
    }
    ::closedir(listing);
    return removed;
}

} // namespace tavik::platform
