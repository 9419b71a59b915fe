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

} // namespace tavik::platform
