/*
 * Exercises the log writers against real files in a temporary data directory and reads back what
 * landed there. Tests that write build a TempDataDir first, since the writers take no path and
 * find their folder themselves. The folder tests steer that lookup through environment variables
 * and unset them at the end, because the variables belong to the whole process. Crash log state
 * outlives a single test too, so it is reset where it matters.
 */
#include "FakeClock.h"
#include "TempDataDir.h"
#include "log/AppDataDirectory.h"
#include "log/AppLog.h"
#include "log/CrashLog.h"
#include "log/FrameStats.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <sys/stat.h>

using namespace tavik;

class TestAppLog : public QObject {
    Q_OBJECT
private slots:
    void dataDirectory_data()
    {
        QTest::addColumn<QString>("localAppData");
        QTest::addColumn<QString>("expected");
        QTest::newRow("set") << "/tmp/x" << "/tmp/x/tavik-rust";
        QTest::newRow("trimmed") << "  /tmp/y  " << "/tmp/y/tavik-rust";
    }
    void dataDirectory()
    {
        QFETCH(QString, localAppData);
        QFETCH(QString, expected);
        qputenv("LOCALAPPDATA", localAppData.toUtf8());
        QCOMPARE(appDataDirectory(), expected);
        qunsetenv("LOCALAPPDATA");
    }

    void blankLocalAppDataFallsBackToPerUserFolder()
    {
        // Blanks trim to nothing, so the variable counts as unset and XDG_DATA_HOME decides. With
        // that gone as well, the path is built from the home directory.
        qputenv("LOCALAPPDATA", "   ");
        qputenv("XDG_DATA_HOME", "/tmp/xdg-home");
        QCOMPARE(appDataDirectory(), QStringLiteral("/tmp/xdg-home/tavik-rust"));
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(appDataDirectory(), QDir::homePath() + "/.local/share/tavik-rust");
        qunsetenv("LOCALAPPDATA");
    }

    void directoryIsPrivate()
    {
        test::TempDataDir data;
        QVERIFY(ensureAppDataDirectory());
        QCOMPARE(QFileInfo(data.dataDir()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                 QFile::Permissions());
    }

    // A link planted where a log belongs is not followed: its target stays
    // as it was, and the line is dropped.
    void logFilesRefuseLinks_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("app log") << "app.log";
        QTest::newRow("crash log") << "crash.log";
        QTest::newRow("frame statistics") << "frame_stats.log";
    }
    void logFilesRefuseLinks()
    {
        QFETCH(QString, fileName);
        test::TempDataDir data;
        // The three rows write the same crash entry within moments. Without the reset the second
        // row's entry would count as a repeat and crash.log would stay empty.
        resetCrashLogStateForTest();
        QVERIFY(ensureAppDataDirectory());
        const QString target = data.base() + "/elsewhere.txt";
        // The name is relative to the data directory, so this is the same file as target, one
        // level up and outside the folder.
        data.write("../elsewhere.txt", "kept\n");
        QVERIFY(QFile::link(target, data.file(fileName)));

        writeAppLog("BOOT zone.enter");
        writeStartLine({"--x"});
        writeCrashLog("ZONE_ERROR", "boom", "#0 main");
        writeFrameStats({20000}, {3000});

        QCOMPARE(data.read("../elsewhere.txt"), QByteArray("kept\n"));
        // The link itself must survive too: it is neither replaced by a real file nor deleted.
        QVERIFY(QFileInfo(data.file(fileName)).isSymLink());
        // The other logs are written as usual.
        for (const QString &other : {QStringLiteral("app.log"), QStringLiteral("crash.log")}) {
            if (other != fileName)
                QVERIFY(!data.read(other).isEmpty());
        }
    }

    // A data directory others may write to is made private at start; one
    // only readable by the group is left as it is.
    void openDataDirectoryIsMadePrivate_data()
    {
        QTest::addColumn<uint>("found");
        QTest::addColumn<uint>("expected");
        QTest::newRow("group writable") << 0770u << 0700u;
        QTest::newRow("world writable") << 0777u << 0700u;
        QTest::newRow("other writable only") << 0702u << 0700u;
        QTest::newRow("group readable") << 0750u << 0750u;
        QTest::newRow("private") << 0700u << 0700u;
    }
    void openDataDirectoryIsMadePrivate()
    {
        QFETCH(uint, found);
        QFETCH(uint, expected);
        test::TempDataDir data;
        QVERIFY(QDir().mkpath(data.dataDir()));
        // The mode is set with chmod because the umask can strip bits from a folder made by
        // mkpath.
        QCOMPARE(::chmod(QFile::encodeName(data.dataDir()).constData(), found), 0);
        // Writing the start line is what triggers the permission check. 0702 carries a write bit
        // for others and becomes 0700, while 0750 has none outside the owner and stays.
        writeStartLine({});
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(data.dataDir()).constData(), &info), 0);
        // The mask drops the file type bits that stat puts in the same field.
        QCOMPARE(uint(info.st_mode & 07777), expected);
        QCOMPARE(data.lines("app.log").size(), 1);
    }

    void timestampForm_data()
    {
        QTest::addColumn<int>("micros");
        QTest::addColumn<QString>("tail");
        QTest::newRow("whole ms") << 125000 << ".125";
        QTest::newRow("with micros") << 125042 << ".125042";
    }
    void timestampForm()
    {
        QFETCH(int, micros);
        QFETCH(QString, tail);
        // This is local time, and the expected text is local too, so the result does not depend on
        // the machine's time zone.
        const QDateTime local(QDate(2024, 5, 1), QTime(8, 3, 9));
        // The function takes microseconds since the epoch. 125000 is a whole 125 ms and prints
        // three digits; 125042 leaves 42 over and prints six.
        const QString text = formatLogTimestamp(local.toMSecsSinceEpoch() * 1000 + micros);
        QCOMPARE(text, "2024-05-01T08:03:09" + tail);
    }

    void appLogLines()
    {
        test::TempDataDir data;
        writeStartLine({"a b", "c\"d"});
        writeAppLog("BOOT zone.enter");
        writeAppLog("two\nlines");
        const QStringList lines = data.lines("app.log");
        // One start line, one plain line, and two from the text with a line break. The second half
        // gets no timestamp of its own.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines[0].contains("] START exe="));
        QVERIFY(lines[0].endsWith(" args=[\"a b\",\"c\\\"d\"]"));
        QVERIFY(lines[1].endsWith("] BOOT zone.enter"));
        QCOMPARE(lines[3], QStringLiteral("lines"));
    }

    void frameStatsLine()
    {
        QCOMPARE(formatFrameStats({20000}, {3000}),
                 QStringLiteral("frames=1 raster_ms p50=20.0 p95=20.0 p99=20.0 max=20.0 | build_ms "
                                "p50=3.0 p95=3.0 p99=3.0 max=3.0 | jank>16ms=1 jank>33ms=0"));
        // 16600 is 16.6 ms and still not counted, so the limit behind the 16ms label lies above
        // 16.0.
        QVERIFY(formatFrameStats({16600, 4200, 11000}, {1, 2, 3}).endsWith("jank>16ms=0 jank>33ms=0"));
        // The input is unsorted; in order it is 4.2, 11.0, 16.6, so the median is 11.0.
        QVERIFY(formatFrameStats({16600, 4200, 11000}, {1, 2, 3}).contains("p50=11.0"));
    }

    void frameStatsFlushRule()
    {
        test::TempDataDir data;
        // Virtual time lets the ten seconds below pass without waiting.
        test::VirtualTime time;
        qputenv("TAVIK_FRAME_STATS", " 1 ");
        FrameStatsCollector *stats = enableFrameStats();
        QVERIFY(stats);
        QVERIFY(data.read("app.log").contains("FRAME_STATS enabled (TAVIK_FRAME_STATS=1)"));
        // One frame short of the 300 that cause a write.
        std::vector<FrameTiming> batch(299, FrameTiming{0, 1000, 0, 5000});
        stats->addBatch(batch);
        QVERIFY(data.read("frame_stats.log").isEmpty());
        stats->addBatch({FrameTiming{0, 1000, 0, 20000}});
        QVERIFY(data.read("frame_stats.log").contains("frames=300 "));
        QVERIFY(stats->rasterMicros().empty());
        // A single frame waits in the buffer until ten seconds have passed; then even an empty
        // batch is enough to write it out.
        stats->addBatch({FrameTiming{0, 1000, 0, 5000}});
        time.clock().advance(std::chrono::seconds(10));
        stats->addBatch({});
        // The blank after the number keeps this from matching the earlier frames=300 line.
        QVERIFY(data.read("frame_stats.log").contains("frames=1 "));
        qunsetenv("TAVIK_FRAME_STATS");
    }

    void frameStatsSwitch()
    {
        qputenv("TAVIK_FRAME_STATS", "true");
        // The switch is tested just when no collector exists in this process yet.
        if (!frameStatsCollector())
            QVERIFY(!enableFrameStats());
        qunsetenv("TAVIK_FRAME_STATS");
    }
};

QTEST_GUILESS_MAIN(TestAppLog)
#include "tst_applog.moc"
