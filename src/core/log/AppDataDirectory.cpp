#include "log/AppDataDirectory.h"

#include "platform/LogFile.h"
#include "platform/Paths.h"

#include <mutex>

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
        const QString dir = appDataDirectory();
        if (!platform::makePrivateDirs(dir))
            return false;
        // A folder others may write to lets them plant files (a link where
        // a log belongs); it is made private the first time it is used.
        static std::mutex mutex;
        static QString checked;
        std::lock_guard lock(mutex);
        if (dir != checked) {
            platform::restrictFolderToOwner(dir);
            checked = dir;
        }
        return true;
    } catch (...) {
        return false;
    }
}

QString appDataFile(const QString &name) { return appDataDirectory() + QLatin1Char('/') + name; }

} // namespace tavik
