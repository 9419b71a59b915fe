#pragma once

#include <QString>
#include <QStringList>

namespace tavik {

// Local time as 2024-05-01T08:03:09.125, with three more digits of
// microseconds only when they are not zero.
QString formatLogTimestamp(qint64 wallMicros);
QString logTimestampNow();

// Appends "[stamp] text\n" to app.log. Never fails.
void writeAppLog(const QString &text);
// Appends the start line with the executable, the current folder and the arguments.
void writeStartLine(const QStringList &args);

// Appends raw UTF-8 bytes to a file of the data directory. Never fails.
void appendToDataFile(const QString &fileName, const QByteArray &bytes);

} // namespace tavik
