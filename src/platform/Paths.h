#pragma once

#include <QString>

namespace tavik::platform {

// The per-user folder for application data: "LOCALAPPDATA" when set and not
// blank, otherwise the system's own per-user location. Empty when none exists.
QString localAppDataFolder();
// The system's temporary folder.
QString tempFolder();
// The resolved path of the running executable, and its folder.
QString executablePath();
QString executableDir();
// The application version as the executable carries it.
QString applicationVersion();
// Creates `path` with its parents, the created folders private to the user.
bool makePrivateDirs(const QString &path);
// A folder of the user's own at `path` in a folder others may write to (the
// temporary folder): created private (0700), or taken as it is when it is a
// real folder owned by the user (then made private). A link there, or a
// folder of another user, is refused, and a fresh private folder beside it
// ("<path>-XXXXXX") serves instead. Empty when no folder could be had.
QString ownPrivateFolder(const QString &path);

} // namespace tavik::platform
