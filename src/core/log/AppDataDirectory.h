#pragma once

#include <QString>

namespace tavik {

// The folder "tavik-rust" under the per-user application-data folder.
QString appDataDirectory();
// Creates the data directory when missing; false when it could not be made.
bool ensureAppDataDirectory();
// A file inside the data directory.
QString appDataFile(const QString &name);

} // namespace tavik
