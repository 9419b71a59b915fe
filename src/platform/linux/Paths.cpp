/*
 * Works out per-user locations from the environment and creates folders with mode 0700.
 * ownPrivateFolder leaves the parents to makePrivateDirs but makes the last folder with its own
 * mkdir, because that call fails on an existing name and so tells a new folder from one already
 * there.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace tavik::platform {

QString localAppDataFolder()
{
    const QString fromEnv = qEnvironmentVariable("LOCALAPPDATA").trimmed();
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME").trimmed();
    // A relative value would depend on the working directory, so it is passed over and HOME
    // decides.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    const QString home = qEnvironmentVariable("HOME").trimmed();
    if (!home.isEmpty())
        return home + QStringLiteral("/.local/share");
    return {};
}

QString tempFolder() { return QDir::tempPath(); }

QString executablePath()
{
    char buf[4096];
    // readlink writes no terminating null, so the length goes along with the buffer.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0)
        return QString::fromLocal8Bit(buf, int(n));
    return QCoreApplication::applicationFilePath();
}

QString executableDir() { return QFileInfo(executablePath()).absolutePath(); }

QString applicationVersion() { return QStringLiteral(TAVIK_VERSION); }

QString ownPrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    // The result is not needed: without a parent, mkdir and mkdtemp below fail too and the answer
    // is empty.
    makePrivateDirs(QFileInfo(QDir::cleanPath(path)).path());
    if (::mkdir(native.constData(), 0700) == 0)
        return QDir::cleanPath(path);
    // The test below reads the errno of the mkdir above, so no other system call may come between
    // them.
    struct stat st {};
    // lstat: a link is judged as the link, never by what it points to.
    if (errno == EEXIST && ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid()) {
        if ((st.st_mode & 077) == 0 || ::chmod(native.constData(), 0700) == 0)
            return QDir::cleanPath(path);
    }
    // mkdtemp replaces the X's in this buffer, which afterwards holds the real name.
    QByteArray pattern = native + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        return QString();
    return QFile::decodeName(pattern);
}

bool makePrivateDirs(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    if (QFileInfo(clean).isDir())
        return true;
    // Create from the top down so that each folder we add gets mode 0700.
    QStringList missing;
    QString cursor = clean;
    // Climbs until something exists: for "/a/b/c" with only "/a" present, the list becomes "/a/b",
    // "/a/b/c".
    while (!cursor.isEmpty() && !QFileInfo::exists(cursor)) {
        missing.prepend(cursor);
        const QString parent = QFileInfo(cursor).path();
        if (parent == cursor)
            break;
        cursor = parent;
    }
    for (const QString &dir : missing) {
        // A failed mkdir is accepted when the folder is there by now, as when another process made
        // it first.
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) != 0 && !QFileInfo(dir).isDir())
            return false;
    }
    return QFileInfo(clean).isDir();
}

} // namespace tavik::platform
