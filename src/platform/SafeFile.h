#pragma once

#include <QByteArray>
#include <QString>

namespace tavik::platform {

// A whole small file read without following a link in its place. A link,
// a folder, a device or a pipe where a file is expected is refused (a pipe
// would otherwise block the reader for as long as nobody writes to it).
struct BoundedRead {
    enum class Outcome { Read, Missing, NotRegularFile, TooLarge, Failed };
    Outcome outcome = Outcome::Failed;
    QByteArray bytes; // only with Outcome::Read
    QString error;    // the system's reason for NotRegularFile and Failed
};
// Reads at most `maxBytes`; a larger file is refused by its size, before
// anything of it is read.
BoundedRead readRegularFile(const QString &path, qint64 maxBytes);

// Whether anything, a dangling link included, has the name `path`.
bool entryExists(const QString &path);

// Replaces the content of `path` atomically: a private temporary file beside
// it is written, synced to disk and renamed over `path` itself, so a link in
// its place is replaced rather than written through. The folder must exist.
// The temporary file is locked while it exists, so that a cleaner (below)
// running in another process leaves it alone.
// Returns the failure, or empty.
QString replaceFileAtomically(const QString &path, const QByteArray &bytes);

// Removes what `replaceFileAtomically` of `path` leaves behind when the
// process dies before its rename: plain files beside `path` named `path`, ".",
// and six letters or digits, owned by this user and not locked by a write
// still under way. Nothing is followed: a link, a folder or anything else of
// such a name is left alone, and so is a folder reached through a link.
// Returns how many files were removed.
int removeLeftoverTemporaries(const QString &path);

} // namespace tavik::platform
