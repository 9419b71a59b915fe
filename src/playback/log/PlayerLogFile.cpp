/*
 * Picks the log path on each call; trimming serves only the blank test, so surrounding spaces in
 * the variable survive.
 */
#include "playback/log/PlayerLogFile.h"

#include "log/AppDataDirectory.h"

namespace tavik {

QString playerLogFile()
{
    const QString fromEnvironment = qEnvironmentVariable("NORROW_LOG");
    if (!fromEnvironment.trimmed().isEmpty())
        return fromEnvironment;
    return appDataFile(QStringLiteral("probe.log"));
}

} // namespace tavik
