/*
 * Appends text to files in the data directory, opening the file anew for each write. Start lines
 * go through writeAppLog and that through appendToDataFile, where one mutex serves all files, so
 * writes from different threads do not mix. Exceptions end inside these writers and the text is
 * then lost.
 */
#include "log/AppLog.h"

#include "log/AppDataDirectory.h"
#include "platform/LogFile.h"
#include "platform/Paths.h"
#include "time/Clock.h"

#include <QDir>
#include <QFile>
#include <mutex>
#include <nlohmann/json.hpp>

namespace tavik {

namespace {
std::mutex &logMutex()
{
    static std::mutex m;
    return m;
}
} // namespace

QString formatLogTimestamp(qint64 wallMicros)
{
    qint64 ms = wallMicros / 1000;
    qint64 micros = wallMicros % 1000;
    // Division truncates toward zero, so times before 1970 need a borrow: -1 gives ms 0 and micros
    // -1, which become -1 and 999.
    if (micros < 0) {
        micros += 1000;
        ms -= 1;
    }
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime);
    QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Padded to three digits, since 5 microseconds after .125 must read .125005 and not .1255.
    if (micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text;
}

QString logTimestampNow() { return formatLogTimestamp(Clock::instance().wallMicros()); }

void appendToDataFile(const QString &fileName, const QByteArray &bytes)
{
    try {
        std::lock_guard lock(logMutex());
        ensureAppDataDirectory();
        // Declared after the lock, so the file is flushed and closed before another thread may
        // enter.
        QFile file(appDataFile(fileName));
        if (!platform::openLogFile(file, QIODevice::WriteOnly | QIODevice::Append))
            return;
        file.write(bytes);
    } catch (...) {
    }
}

void writeAppLog(const QString &text)
{
    try {
        appendToDataFile(QStringLiteral("app.log"),
                         (QLatin1Char('[') + logTimestampNow() + QStringLiteral("] ") + text
                          + QLatin1Char('\n'))
                             .toUtf8());
    } catch (...) {
    }
}

void writeStartLine(const QStringList &args)
{
    try {
        nlohmann::json list = nlohmann::json::array();
        for (const QString &a : args)
            list.push_back(a.toStdString());
        // Invalid UTF-8 is replaced here; the default handler would throw and lose the whole start
        // line.
        const QString argsJson = QString::fromStdString(
            list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        writeAppLog(QStringLiteral("START exe=") + platform::executablePath()
                    + QStringLiteral(" cwd=") + QDir::currentPath() + QStringLiteral(" args=")
                    + argsJson);
    } catch (...) {
    }
}

} // namespace tavik
