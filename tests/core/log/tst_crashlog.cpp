/*
 * Checks the crash log through the text it leaves on disk: dropped repeats, entry layout, the
 * session limit and rotation by size. The writer remembers its last entry and its counts in
 * process-wide state, so init() clears that before each test function and data row. Timing tests
 * move a virtual clock by hand, which makes the two-second window exact.
 */
#include "FakeClock.h"
#include "TempDataDir.h"
#include "log/CrashLog.h"

#include <QFile>
#include <QtTest>

using namespace tavik;
using namespace std::chrono_literals;

class TestCrashLog : public QObject {
    Q_OBJECT
private slots:
    void init() { resetCrashLogStateForTest(); }

    void repeatsWithinTwoSecondsAreCounted()
    {
        test::TempDataDir data;
        test::VirtualTime time;
        writeCrashLog("ZONE_ERROR", "boom", "frame");
        // The repeats come 150 to 750 ms after the first entry, well inside the window.
        for (int i = 0; i < 5; ++i) {
            time.clock().advance(150ms);
            writeCrashLog("ZONE_ERROR", "boom", "frame");
        }
        QCOMPARE(QString::fromUtf8(data.read("crash.log")).count("] ZONE_ERROR"), 1);
        // Another key is written at once, with the count of the dropped repeats.
        writeCrashLog("PLATFORM_ERROR", "other", "");
        const QString text = QString::fromUtf8(data.read("crash.log"));
        QCOMPARE(text.count("] "), 2);
        // The count stands in front of the next entry, after the closing rule of the repeated one,
        // and is then set back to 0.
        QVERIFY(text.contains("---\n\n(前一条目重复 5 次已省略)\n["));
        QCOMPARE(crashLogState().suppressedRepeats, 0);
    }

    void sameKeyWrittenAgainAfterTwoSeconds()
    {
        test::TempDataDir data;
        test::VirtualTime time;
        writeCrashLog("T", "m", "s");
        time.clock().advance(1999ms);
        writeCrashLog("T", "m", "s");
        // Now exactly 2000 ms after the written entry, so it is due again. The window runs from
        // the last entry written; the repeat dropped at 1999 ms does not extend it.
        time.clock().advance(1ms);
        writeCrashLog("T", "m", "s");
        const QString text = QString::fromUtf8(data.read("crash.log"));
        QCOMPARE(text.count("] T\n"), 2);
        QVERIFY(text.contains("(前一条目重复 1 次已省略)"));
        // A clock set back counts as within the window.
        time.clock().setWallMicros(time.clock().wallMicros() - 60'000'000);
        writeCrashLog("T", "m", "s");
        QCOMPARE(crashLogState().suppressedRepeats, 1);
    }

    void entryLayout()
    {
        test::TempDataDir data;
        test::VirtualTime time;
        writeCrashLog("ZONE_ERROR", "line one\nline two", "#0 a\n#1 b");
        const QStringList lines = QString::fromUtf8(data.read("crash.log")).split('\n');
        QVERIFY(lines[0].startsWith('[') && lines[0].endsWith("] ZONE_ERROR"));
        // The header is skipped because it holds the time. The last two empty strings come from
        // the blank line and line break after the rule.
        QCOMPARE(lines.mid(1), QStringList({"line one", "line two", "", "Stack:", "#0 a", "#1 b", "",
                                            "---", "", ""}));
    }

    void capOfThreeHundredEntries()
    {
        test::TempDataDir data;
        test::VirtualTime time;
        // The messages differ, so none is dropped as a repeat and the count reaches 299.
        for (int i = 1; i <= 299; ++i)
            writeCrashLog("T", QString::number(i), "");
        QVERIFY(!data.read("crash.log").contains("上限"));
        writeCrashLog("T", "300", "");
        const QByteArray full = data.read("crash.log");
        // The 300th entry is still written whole and carries the limit notice before its own
        // closing rule.
        QVERIFY(full.endsWith(QStringLiteral("300\n\nStack:\n\n(本会话错误条目已达上限，后续不再记录)\n\n---\n\n").toUtf8()));
        writeCrashLog("T", "301", "");
        // This repeats the line above, yet the count stays 0: past the limit, repeats are not
        // counted either.
        writeCrashLog("T", "301", "");
        QCOMPARE(data.read("crash.log"), full);
        QCOMPARE(crashLogState().suppressedRepeats, 0);
    }

    void rotation_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("rotated");
        QTest::newRow("exactly 1 MiB") << qint64(1'048'576) << false;
        QTest::newRow("one byte more") << qint64(1'048'577) << true;
    }
    void rotation()
    {
        QFETCH(qint64, size);
        QFETCH(bool, rotated);
        test::TempDataDir data;
        // An older file is already in place, so rotation has to replace it; unrotated, it keeps
        // its 3 bytes.
        data.write("crash.prev.log", "old");
        data.write("crash.log", QByteArray(size, 'x'));
        rotateCrashLog();
        QCOMPARE(QFile::exists(data.file("crash.log")), !rotated);
        QCOMPARE(QFileInfo(data.file("crash.prev.log")).size(), rotated ? size : 3);
    }
};

QTEST_GUILESS_MAIN(TestCrashLog)
#include "tst_crashlog.moc"
