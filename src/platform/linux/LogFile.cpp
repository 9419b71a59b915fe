/*
 * Opens logs with the POSIX call, since QFile offers no way to refuse a link, and then hands the
 * descriptor to the QFile.
 */
#include "platform/LogFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavik::platform {

bool openLogFile(QFile &file, QIODevice::OpenMode mode)
{
    int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    else if (mode & QIODevice::Truncate)
        flags |= O_TRUNC;
    const QByteArray path = QFile::encodeName(file.fileName());
    int fd;
    do {
        fd = ::open(path.constData(), flags, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    // From here on, closing the QFile closes the descriptor; when it does not take it, the
    // descriptor is closed by hand.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

bool restrictFolderToOwner(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    // A folder that others may only read keeps its mode: 0755 passes unchanged, 0775 becomes 0700.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return true;
    return ::chmod(name.constData(), 0700) == 0;
}

} // namespace tavik::platform
