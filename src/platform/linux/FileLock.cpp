/*
 * Uses flock so that a writer can mark its file as in use and a cleaner deletes only unmarked
 * ones. Neither side waits: a lock held elsewhere gives false at once.
 */
#include "platform/FileLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavik::platform {

bool tryLockExclusive(const QFile &file)
{
    const int fd = file.handle();
    if (fd < 0)
        return false;
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool removeUnlessLocked(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0)
        return errno == ENOENT;
    if (!S_ISREG(info.st_mode))
        return S_ISLNK(info.st_mode) && ::unlink(name.constData()) == 0;
    // The name may have changed hands since lstat: O_NOFOLLOW fails on a link, and O_NONBLOCK
    // keeps a pipe from stalling the open.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    bool removed = false;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        removed = ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}

} // namespace tavik::platform
