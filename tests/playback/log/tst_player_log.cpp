#include "FakeClock.h"
#include "TempDataDir.h"
#include "playback/log/ChoiceText.h"
#include "playback/log/PlayerLog.h"
#include "playback/log/PlayerLogFile.h"
#include "playback/log/PlayerLogWriter.h"
#include "startup/AppExit.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

using namespace tavik;
using namespace std::chrono_literals;

namespace {

QStringList fileLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The event text of a line, without its time stamp.
QString eventOf(const QString &line) { return line.section(QLatin1Char(' '), 1); }

class EnvGuard {
public:
    explicit EnvGuard(const char *name) : m_name(name), m_had(qEnvironmentVariableIsSet(name)),
                                          m_value(qgetenv(name)) {}
    ~EnvGuard()
    {
        if (m_had)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_value;
};

} // namespace

class TestPlayerLog : public QObject {
    Q_OBJECT
private slots:
    void location_data()
    {
        QTest::addColumn<QByteArray>("norrowLog");
        QTest::addColumn<bool>("usesVariable");
        QTest::newRow("unset") << QByteArray() << false;
        QTest::newRow("blanks") << QByteArray("   ") << false;
        QTest::newRow("path kept untrimmed") << QByteArray(" /tmp/custom/probe.txt") << true;
    }
    void location()
    {
        QFETCH(QByteArray, norrowLog);
        QFETCH(bool, usesVariable);
        test::TempDataDir data;
        EnvGuard guard("NORROW_LOG");
        if (norrowLog.isNull())
            qunsetenv("NORROW_LOG");
        else
            qputenv("NORROW_LOG", norrowLog);
        QCOMPARE(playerLogFile(), usesVariable ? QString::fromUtf8(norrowLog) : data.file("probe.log"));
    }

    void resetEmptiesFileInMissingFolder()
    {
        test::TempDataDir data;
        const QString path = data.base() + "/deep/er/probe.log";
        {
            PlayerLog old(path);
            old.resetPlayerLog().waitForFinished();
            old.appendPlayerLog("OLD line");
            old.flushPlayerLog().waitForFinished();
        }
        QCOMPARE(fileLines(path).size(), 1);
        PlayerLog log(path);
        log.resetPlayerLog().waitForFinished();
        QVERIFY(QFile::exists(path));
        QCOMPARE(QFileInfo(path).size(), 0);
        log.appendPlayerLog("BOOT norrow");
        log.flushPlayerLog().waitForFinished();
        QCOMPARE(fileLines(path).size(), 1);
        QCOMPARE(eventOf(fileLines(path).first()), QStringLiteral("BOOT norrow"));
    }

    void lineFormat()
    {
        test::VirtualTime time;
        test::TempDataDir data;
        const QString path = data.file("probe.log");
        PlayerLog log(path);
        log.appendPlayerLog("open ok");
        time.clock().advance(1042us);
        log.appendPlayerLog("OPEN_STACK #0 a\n#1 b");
        log.flushPlayerLog().waitForFinished();
        const QStringList lines = fileLines(path);
        QCOMPARE(lines.size(), 3);
        const QRegularExpression stamp(
            "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(\\d{3})? ");
        QVERIFY2(stamp.match(lines[0]).hasMatch(), qPrintable(lines[0]));
        QVERIFY(!stamp.match(lines[0]).captured(1).size());
        QCOMPARE(stamp.match(lines[1]).captured(1), QStringLiteral("042"));
        QCOMPARE(eventOf(lines[0]), QStringLiteral("open ok"));
        QCOMPARE(lines[2], QStringLiteral("#1 b"));
    }

    // 31 lines wait for the timer and go in one write; the 32nd writes at once.
    void batching()
    {
        test::VirtualTime time;
        test::TempDataDir data;
        const QString path = data.file("probe.log");
        PlayerLog log(path);
        for (int i = 0; i < 31; ++i) {
            log.appendPlayerLog(QStringLiteral("LINE %1").arg(i));
            time.advance(5ms);
        }
        QCOMPARE(log.writesStarted(), 0);
        // The first waiting line sets the deadline; later lines do not move it.
        time.advance(250ms - 31 * 5ms - 1ms);
        QCOMPARE(log.writesStarted(), 0);
        time.advance(1ms);
        QCOMPARE(log.writesStarted(), 1);
        QCOMPARE(log.waitingLines(), 0);
        log.flushPlayerLog().waitForFinished();
        QCOMPARE(fileLines(path).size(), 31);

        for (int i = 31; i < 31 + 31; ++i)
            log.appendPlayerLog(QStringLiteral("LINE %1").arg(i));
        QCOMPARE(log.writesStarted(), 1);
        QVERIFY(log.flushTimerArmed());
        log.appendPlayerLog(QStringLiteral("LINE %1").arg(62));
        QCOMPARE(log.writesStarted(), 2);
        QVERIFY(!log.flushTimerArmed());
        QCOMPARE(time.scheduler().pendingCount(), 0);
        log.flushPlayerLog().waitForFinished();
        const QStringList lines = fileLines(path);
        QCOMPARE(lines.size(), 63);
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(eventOf(lines[i]), QStringLiteral("LINE %1").arg(i));
        time.advance(1s);
        QCOMPARE(log.writesStarted(), 2);
    }

    // Many small batches from two logs keep each log's order.
    void writesKeepOrder()
    {
        test::TempDataDir data;
        const QString path = data.file("probe.log");
        PlayerLog first(path);
        PlayerLog second(data.file("other.log"));
        for (int i = 0; i < 200; ++i) {
            first.appendPlayerLog(QStringLiteral("A %1").arg(i));
            second.appendPlayerLog(QStringLiteral("B %1").arg(i));
            if (i % 3 == 0)
                first.flushPlayerLog();
        }
        first.flushPlayerLog().waitForFinished();
        second.flushPlayerLog().waitForFinished();
        const QStringList lines = fileLines(path);
        QCOMPARE(lines.size(), 200);
        for (int i = 0; i < 200; ++i)
            QCOMPARE(eventOf(lines[i]), QStringLiteral("A %1").arg(i));
        QCOMPARE(fileLines(data.file("other.log")).size(), 200);
    }

    // A failed write loses only its own lines; the chain goes on.
    void failedWriteLosesOnlyItsLines()
    {
        test::TempDataDir data;
        const QString path = data.base() + "/probe.log";
        QVERIFY(QDir().mkpath(path)); // a folder where the file should be
        PlayerLog log(path);
        log.appendPlayerLog("LOST");
        log.flushPlayerLog().waitForFinished();
        QVERIFY(QDir(path).removeRecursively());
        log.appendPlayerLog("KEPT");
        log.flushPlayerLog().waitForFinished();
        const QStringList lines = fileLines(path);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(eventOf(lines[0]), QStringLiteral("KEPT"));
    }

    // A link in the player log's place is refused, not followed, by the
    // reset and by every append.
    void linkedLogIsRefused()
    {
        test::TempDataDir data;
        const QString target = data.base() + "/elsewhere.txt";
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept\n");
        file.close();
        const QString path = data.base() + "/probe.log";
        QVERIFY(QFile::link(target, path));
        PlayerLog log(path);
        log.resetPlayerLog().waitForFinished();
        log.appendPlayerLog("LINE");
        log.flushPlayerLog().waitForFinished();
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept\n"));
        QVERIFY(QFileInfo(path).isSymLink());
    }

    void destroyedLogWritesWaitingLines()
    {
        test::VirtualTime time;
        test::TempDataDir data;
        const QString path = data.file("probe.log");
        {
            PlayerLog log(path);
            log.appendPlayerLog("DISPOSE tail");
            log.flushPlayerLog();
            log.appendPlayerLog("LATE");
        }
        QCOMPARE(time.scheduler().pendingCount(), 0);
        QVERIFY(PlayerLogWriter::instance().waitForWrites(10s));
        const QStringList lines = fileLines(path);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(eventOf(lines[1]), QStringLiteral("LATE"));
    }

    void choiceTexts()
    {
        QCOMPARE(choiceText(EnhanceMode::Quality), QStringLiteral("_EnhanceMode.quality"));
        QCOMPARE(choiceText(VideoDecodeMode::Dxva2Copy), QStringLiteral("_VideoDecodeMode.dxva2Copy"));
        QCOMPARE(choiceText(FrameInterpolationMode::Off), QStringLiteral("_FrameInterpolationMode.off"));
    }

    // Runs last: it ends with a fresh exit state.
    void exitDrainWritesWaitingLines()
    {
        test::VirtualTime time;
        test::TempDataDir data;
        const QString path = data.file("probe.log");
        PlayerLog log(path);
        log.appendPlayerLog("BEFORE_EXIT");
        QVERIFY(log.flushTimerArmed());
        int exitCode = -1;
        AppExit::instance().setProcessExit([&exitCode](int code) { exitCode = code; });
        AppExit::instance().exitApplication();
        QCOMPARE(exitCode, 0);
        // The drain has waited for the write: no polling needed.
        const QStringList lines = fileLines(path);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(eventOf(lines[0]), QStringLiteral("BEFORE_EXIT"));
        AppExit::instance().resetForTest();
    }
};

QTEST_GUILESS_MAIN(TestPlayerLog)
#include "tst_player_log.moc"
