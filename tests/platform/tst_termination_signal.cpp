// The system's request to end reaches the program's event loop as a call it
// can answer its own way; a second request while the first is handled ends
// the process as the system would.
#include "platform/TerminationSignal.h"

#include <QCoreApplication>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace tavik::platform;

class TestTerminationSignal : public QObject {
    Q_OBJECT

private slots:
    void requestRunsOnTheEventLoop_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void requestRunsOnTheEventLoop()
    {
        QFETCH(int, signal);
        // In a child, so that the one-shot handlers of each row are fresh.
        QProcess child;
        child.setProgram(QCoreApplication::applicationFilePath());
        child.setArguments({QStringLiteral("-child"), QString::number(signal)});
        child.start();
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(20000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("ready"));
        ::kill(pid_t(child.processId()), signal);
        // The child answers on its loop, then stays in its handler: the
        // second request ends it at once.
        QVERIFY(child.waitForReadyRead(20000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("handled on the main thread"));
        ::kill(pid_t(child.processId()), signal);
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "-child") == 0) {
        QCoreApplication app(argc, argv);
        const Qt::HANDLE mainThread = QThread::currentThreadId();
        onTerminationRequest([mainThread] {
            std::printf("%s\n", QThread::currentThreadId() == mainThread ? "handled on the main thread" : "elsewhere");
            std::fflush(stdout);
            // A program stuck in its own exit.
            for (;;)
                ::pause();
        });
        std::printf("ready\n");
        std::fflush(stdout);
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    TestTerminationSignal test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_termination_signal.moc"
