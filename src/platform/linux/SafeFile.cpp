#include "platform/SafeFile.h"

#include <QFile>
#include <QFileInfo>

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
    const auto fail = [&](int code) {
        ::close(fd.release());
        ::unlink(temp.constData());
        return systemError(code);
    };
    if (!writeAll(fd.get(), bytes.constData(), bytes.size()))
        return fail(errno ? errno : EIO);
    if (::fsync(fd.get()) != 0)
        return fail(errno);
    if (::close(fd.release()) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return systemError(code);
    }
    // rename() replaces the directory entry itself: a link there is replaced,
    // its target is never opened.
    if (::rename(temp.constData(), target.constData()) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return systemError(code);
    }
    // The rename reaches the disk with the folder's entry.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    FdGuard dir(openRetrying(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return {};
}

} // namespace tavik::platform
