/*
 * Turns a recorded text file from the source tree into log messages, keeping the order of its
 * lines.
 */
#include "MpvCaptures.h"

#include <QFile>
#include <QTest>

namespace tavik::test {

QList<media::LogMessage> capturedMpvMessages(const QString &name)
{
    QFile file(QStringLiteral(TAVIK_SOURCE_DIR "/tests/playback/data/mpv-messages/") + name + QStringLiteral(".txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        // qFail() only records the failure and does not leave the function, hence the return.
        QTest::qFail(qPrintable(QStringLiteral("no capture ") + file.fileName()), __FILE__, __LINE__);
        return {};
    }
    QList<media::LogMessage> out;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        // Exactly two tabs make a message; a line with one or three is skipped.
        if (parts.size() != 3)
            continue;
        out.append(media::LogMessage{parts[0], parts[1], parts[2]});
    }
    return out;
}

} // namespace tavik::test
