#pragma once

#include <QString>

class QFile;

namespace tavik::platform {

// Takes an advisory exclusive lock on an open file, held until the file is
// closed; false when another open file (of this or another process) holds one.
bool tryLockExclusive(const QFile &file);

// Deletes the file at `path` unless an open file holds a lock on it. A link
// in its place is deleted itself, never followed. False when it stays.
bool removeUnlessLocked(const QString &path);

} // namespace tavik::platform
