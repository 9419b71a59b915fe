#pragma once

#include "TempDataDir.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <functional>

namespace tavik::test {

// Starts the real build/bin/tavik on the test's display with a private data
// folder, and reads its logs.
class AppProcess {
public:
    // `program`: another build of the program (beside the same stand-in).
    explicit AppProcess(QProcessEnvironment extra = {}, QString program = executable());
    ~AppProcess();

    bool start();
    // Waits (real time, polling the log) until `pred` holds for app.log's lines.
    bool waitForAppLog(const std::function<bool(const QStringList &)> &pred, int timeoutMs = 20000);
    QStringList appLog() const { return m_data.lines(QStringLiteral("app.log")); }
    const TempDataDir &data() const { return m_data; }
    QProcess &process() { return m_process; }
    // What the program wrote on standard error so far; it is passed on to
    // the test's own standard error as it is read.
    QString errorOutput();
    // Its lines that our own QML modules printed (TypeErrors, binding loops …).
    QStringList ownQmlWarnings();
    void stop();

    static QString executable();

private:
    TempDataDir m_data;
    QProcess m_process;
    QProcessEnvironment m_extra;
    QString m_program;
    QString m_errorOutput;
};

} // namespace tavik::test
