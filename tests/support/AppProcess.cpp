/*
 * Runs the program as a child process and lets a test wait on what it logs. The environment is
 * layered in start(), waitForAppLog() polls the log in the private data folder, and stop() ends
 * the child. Standard error is drained by errorOutput(), which the wait loop and stop() also call,
 * so the collected text keeps growing without the test asking for it.
 */
#include "AppProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <cstdio>

namespace tavik::test {

AppProcess::AppProcess(QProcessEnvironment extra, QString program)
    : m_extra(std::move(extra)), m_program(std::move(program))
{
}

AppProcess::~AppProcess() { stop(); }

QString AppProcess::executable() { return QStringLiteral(TAVIK_BUILD_BIN_DIR "/tavik"); }

bool AppProcess::start()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LOCALAPPDATA"), m_data.base());
    // The real program runs on the test's X display (xvfb-run gives one).
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Inserted last, so the test's own entries win: they can replace the data folder or put
    // QT_QPA_PLATFORM back.
    for (const QString &key : m_extra.keys())
        env.insert(key, m_extra.value(key));
    m_process.setProcessEnvironment(env);
    // Forwards standard output only; standard error stays readable for errorOutput().
    m_process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    m_process.start(m_program, {});
    return m_process.waitForStarted(10000);
}

bool AppProcess::waitForAppLog(const std::function<bool(const QStringList &)> &pred, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (pred(appLog()))
            return true;
        // The child may have logged more between the check above and its exit, so the log is read
        // once more.
        if (m_process.state() == QProcess::NotRunning)
            return pred(appLog());
        // Doubles as the poll interval: up to 50 ms, less if the child exits.
        m_process.waitForFinished(50);
        QCoreApplication::processEvents();
        errorOutput();
    }
    return pred(appLog());
}

QString AppProcess::errorOutput()
{
    const QByteArray fresh = m_process.readAllStandardError();
    if (!fresh.isEmpty()) {
        std::fwrite(fresh.constData(), 1, std::size_t(fresh.size()), stderr);
        m_errorOutput += QString::fromUtf8(fresh);
    }
    return m_errorOutput;
}

QStringList AppProcess::ownQmlWarnings()
{
    QStringList own;
    for (const QString &line : errorOutput().split(u'\n'))
        if (line.contains(QStringLiteral("qrc:/qt/qml/Tavik/")))
            own << line;
    return own;
}

void AppProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning) {
        errorOutput();
        return;
    }
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    errorOutput();
}

} // namespace tavik::test
