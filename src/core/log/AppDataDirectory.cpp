#include "log/AppDataDirectory.h"

#include "platform/Paths.h"

namespace tavik {

QString appDataDirectory()
{
    QString base = platform::localAppDataFolder();
    // The shared temporary folder would let other users plant files and lose
    // the viewer's settings at reboot; it is only the last resort.
    if (base.isEmpty())
        base = platform::tempFolder();
    return base + QStringLiteral("/tavik-rust");
}

bool ensureAppDataDirectory()
{
    try {
        return platform::makePrivateDirs(appDataDirectory());
    } catch (...) {
        return false;
    }
}

QString appDataFile(const QString &name) { return appDataDirectory() + QLatin1Char('/') + name; }

} // namespace tavik
