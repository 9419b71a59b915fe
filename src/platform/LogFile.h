#pragma once

#include <QFile>

namespace tavik::platform {

// Opens `file` (its file name) for writing, appending or truncating as
// `mode` says, created private to the user when missing. A symbolic link
// in its place is refused rather than followed, so a link planted where a
// log belongs cannot send the program's lines into another file.
bool openLogFile(QFile &file, QIODevice::OpenMode mode);

// Takes group and other write permission away from an existing folder
// (mode 0700); false when the folder is missing or cannot be changed.
bool restrictFolderToOwner(const QString &path);

} // namespace tavik::platform
