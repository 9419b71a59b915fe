#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QtGlobal>

namespace tavik::test {

// Every message the process writes while it lives, and the handler before it
// still called.
class MessageCapture {
public:
    MessageCapture() { s_previous = qInstallMessageHandler(capture); }
    ~MessageCapture() { qInstallMessageHandler(s_previous); }
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    static const QStringList &messages() { return s_messages; }

private:
    static void capture(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        s_messages.append(text);
        if (s_previous)
            s_previous(type, context, text);
    }
    static inline QStringList s_messages;
    static inline QtMessageHandler s_previous = nullptr;
};

// Where `secret` was left: the files under `dir` (the logs' time stamps read
// past, whose digits could spell a short code by chance) and the messages
// that hold it, as "message N".
inline QStringList placesHolding(const QString &dir, const QStringList &messages, const QString &secret)
{
    static const QRegularExpression stamp(QStringLiteral("\\[\\d{4}-\\d\\d-\\d\\dT[\\d:.]+\\]"));
    QStringList found;
    if (secret.isEmpty())
        return {QStringLiteral("(an empty secret finds everything)")};
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && QString::fromUtf8(file.readAll()).remove(stamp).contains(secret))
            found << path;
    }
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (messages.at(i).contains(secret))
            found << QStringLiteral("message %1").arg(i);
    }
    return found;
}

} // namespace tavik::test
