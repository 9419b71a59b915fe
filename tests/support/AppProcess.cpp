#include "AppProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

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
    for (const QString &key : m_extra.keys())
        env.insert(key, m_extra.value(key));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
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
        if (m_process.state() == QProcess::NotRunning)
            return pred(appLog());
        m_process.waitForFinished(50);
        QCoreApplication::processEvents();
    }
    return pred(appLog());
}

void AppProcess::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

} // namespace tavik::test
