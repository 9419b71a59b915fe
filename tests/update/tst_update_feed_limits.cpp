// Hostile update feeds: each one fails as the feed's own error, on the
// updater's reader thread, within a small budget of that thread's CPU time,
// whatever the text makes the YAML or JSON reader do.
#include "AwaitTask.h"
#include "FeedParser.h"
#include "UpdateCheck.h"
#include "error/AppError.h"

#include <QCoreApplication>
#include <QThread>
#include <QtTest>
#include <ctime>

using namespace tavik;

namespace {

const QString kFeedUrl = QStringLiteral("https://u.test/pc/latest.yml");

// CPU time used by the calling thread alone, so waiting and other threads do not count. Both
// readings of a measurement must be taken on the thread being measured.
std::chrono::nanoseconds threadCpuTime()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// "Billion laughs": ten levels of ten aliases of the level before.
QByteArray aliasBomb()
{
    // a0 holds one scalar and each level multiplies by ten, so a9 stands for 10^9 scalars when
    // expanded, from a text of under 1 KB.
    QByteArray text = "version: 9.9.9\na0: &a0 [lol]\n";
    for (int level = 1; level <= 9; ++level) {
        text += "a" + QByteArray::number(level) + ": &a" + QByteArray::number(level) + " [";
        for (int i = 0; i < 10; ++i)
            text += (i ? ",*a" : "*a") + QByteArray::number(level - 1);
        text += "]\n";
    }
    return text;
}

QByteArray nodes(int count, const QByteArray &head, const QByteArray &item, const QByteArray &tail)
{
    return head + item.repeated(count) + tail;
}

// Filled in on the reader thread and read by the test once the awaited task has ended.
struct Observed {
    Qt::HANDLE thread = nullptr;
    std::chrono::nanoseconds cpu{};
};

} // namespace

class TestUpdateFeedLimits : public QObject {
    Q_OBJECT

private slots:
    void hostileFeed_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");

        const QString malformed = QStringLiteral("更新源内容格式非法");
        QTest::newRow("alias bomb") << aliasBomb() << malformed;
        // The list contains itself, so a reader that simply follows aliases would never reach an
        // end.
        QTest::newRow("alias of itself") << QByteArray("version: 1\nloop: &l [*l]\n") << malformed;
        QTest::newRow("10,000-deep YAML flow")
            << "version: 1\nx: " + QByteArray("[").repeated(10000) + QByteArray("]").repeated(10000) << malformed;
        // Line i is indented by i blanks, so each key is the child of the one before: 500 levels
        // without a single bracket, in about 126 KB of text.
        QByteArray block = "version: 1\n";
        for (int i = 0; i < 500; ++i)
            block += QByteArray(i, ' ') + "k:\n";
        QTest::newRow("deep YAML block") << block << malformed;
        QTest::newRow("10,000-deep JSON")
            << "{\"version\":\"1\",\"x\":" + QByteArray("[").repeated(10000) + QByteArray("]").repeated(10000) + "}"
            << malformed;
        // Flat rather than deep: this row and the next test the number of nodes, not the nesting.
        QTest::newRow("100,000 YAML nodes") << nodes(100000, "version: 1\nfiles:\n", "- 0\n", "") << malformed;
        QTest::newRow("100,000 JSON nodes")
            << nodes(100000, "{\"version\":\"1\",\"files\":[0", ",0", "]}") << malformed;
        // Valid JSON, but the outermost value is an array and not an object.
        QTest::newRow("JSON array") << QByteArray("[{\"version\": \"9.9.9\"}]") << malformed;
        // The bytes FF and FE never occur in valid UTF-8.
        QTest::newRow("invalid UTF-8") << QByteArray("version: 9.9.9\nnotes: \xff\xfe\n") << malformed;
        QTest::newRow("blank") << QByteArray(" \n\t") << QStringLiteral("更新源内容为空");
    }

    void hostileFeed()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);

        Observed seen;
        // Wraps the real reader and is passed in its place, so the thread id and both clock
        // readings are taken on the thread that does the parsing.
        const FeedReader measured = [&seen](const QString &url, const QByteArray &bytes) {
            seen.thread = QThread::currentThreadId();
            const auto start = threadCpuTime();
            try {
                UpdateInfo info = readUpdateFeed(url, bytes);
                seen.cpu = threadCpuTime() - start;
                return info;
            } catch (...) {
                // These feeds are expected to throw, so the time has to be taken on this path too.
                // The rethrow passes the error on to the awaiting test.
                seen.cpu = threadCpuTime() - start;
                throw;
            }
        };
        QString failure;
        try {
            // If the feed were accepted, nothing would be thrown, `failure` would stay empty and
            // the comparison with the message would fail.
            test::awaitTask(readUpdateFeedOffThread(kFeedUrl, body, measured));
        } catch (const AppError &error) {
            failure = error.message();
        }
        QCOMPARE(failure, message);
        // Proves that the reader ran at all; otherwise the CPU time would still be zero and the
        // budget check would pass without meaning.
        QVERIFY(seen.thread != nullptr);
        QVERIFY(seen.thread != QThread::currentThreadId());
        QVERIFY2(seen.cpu < std::chrono::milliseconds(100),
                 qPrintable(QStringLiteral("%1 ms of CPU").arg(seen.cpu.count() / 1e6)));
    }

    // Feeds within the limits, anchors and aliases included, read as before.
    void feedWithinLimits_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sha512");
        QTest::addColumn<qint64>("size");
        QTest::newRow("alias to the file entry")
            << QByteArray("version: 2.0.0\nfile: &f {url: a.exe, sha512: AAA=, size: 7}\nfiles: [*f]\n")
            << "AAA=" << qint64(7);
        // The anchor names the text "sha512", and the alias then serves as the key, so the entry
        // reads as sha512: BBB=. The blank before the colon keeps the colon out of the alias's
        // name.
        QTest::newRow("alias as a key's value and as a key")
            << QByteArray("k: &k sha512\nversion: 2.0.0\nfiles:\n  - *k : BBB=\n    size: 8\n") << "BBB=" << qint64(8);
        QTest::newRow("duplicate key keeps the last")
            << QByteArray("version: 1.0.0\nsha512: X=\nsha512: Y=\nsize: 1\n") << "Y=" << qint64(1);
        // 60 nested lists must still be read, while the 500-level block above must be refused, so
        // the depth limit has to lie between the two.
        QByteArray deep = "version: 2.0.0\nsha512: D=\nsize: 3\nx: ";
        deep += QByteArray("[").repeated(60) + QByteArray("]").repeated(60) + "\n";
        QTest::newRow("60 levels") << deep << "D=" << qint64(3);
        QTest::newRow("JSON") << QByteArray("{\"version\":\"2.0.0\",\"files\":[{\"sha512\":\"J=\",\"size\":5}]}") << "J="
                              << qint64(5);
    }
    void feedWithinLimits()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, sha512);
        QFETCH(qint64, size);
        // Without a third argument the call uses its default reader, on which nothing is measured.
        const UpdateInfo info = test::awaitTask(readUpdateFeedOffThread(kFeedUrl, body));
        QCOMPARE(info.sha512, sha512);
        // The size is optional; -1 stands for a missing one and matches no row, so a lost size
        // fails the test.
        QCOMPARE(info.size.value_or(-1), size);
        QVERIFY(!info.version.isEmpty());
    }
};

// Runs with a QCoreApplication and its event loop but no GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestUpdateFeedLimits)
#include "tst_update_feed_limits.moc"
