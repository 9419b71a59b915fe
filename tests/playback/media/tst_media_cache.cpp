#include "AwaitTask.h"
#include "FakeClock.h"
#include "MediaCache.h"
#include "platform/SystemMemory.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace tavik;
using namespace tavik::media;

namespace {
class FixedMemory final : public platform::SystemMemory {
public:
    explicit FixedMemory(std::optional<quint64> total, bool throws = false) : m_total(total), m_throws(throws) {}
    std::optional<quint64> totalPhysicalBytes() const override
    {
        if (m_throws)
            throw std::runtime_error("no memory information");
        return m_total;
    }

private:
    std::optional<quint64> m_total;
    bool m_throws;
};

constexpr quint64 GiB = 1024ull * 1024 * 1024;
constexpr qint64 MiB = 1024 * 1024;

void touch(const QString &path, const QDateTime &modified)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("cache");
    f.close();
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}
} // namespace

class TestMediaCache : public QObject {
    Q_OBJECT
private slots:
    void budget_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("throws");
        QTest::addColumn<quint64>("total");
        QTest::addColumn<qint64>("budget");
        QTest::newRow("3.9 GiB") << true << false << quint64(3.9 * GiB) << 32 * MiB;
        QTest::newRow("just below 4 GiB") << true << false << 4 * GiB - 1 << 32 * MiB;
        QTest::newRow("exactly 4 GiB") << true << false << 4 * GiB << 64 * MiB;
        QTest::newRow("just below 8 GiB") << true << false << 8 * GiB - 1 << 64 * MiB;
        QTest::newRow("exactly 8 GiB") << true << false << 8 * GiB << 128 * MiB;
        QTest::newRow("64 GiB") << true << false << 64 * GiB << 128 * MiB;
        QTest::newRow("unreadable") << false << false << quint64(0) << 128 * MiB;
        QTest::newRow("reader fails") << true << true << quint64(0) << 128 * MiB;
    }
    void budget()
    {
        QFETCH(bool, known);
        QFETCH(bool, throws);
        QFETCH(quint64, total);
        QFETCH(qint64, budget);
        const FixedMemory memory(known ? std::optional<quint64>(total) : std::nullopt, throws);
        QCOMPARE(computeMediaCacheBudget(memory), budget);
    }

    void systemReaderReportsThisMachine()
    {
        const auto total = platform::systemMemoryReader()->totalPhysicalBytes();
        QVERIFY(total.has_value());
        QVERIFY(*total > 64 * MiB);
        QVERIFY(mediaCacheBudget() == 32 * MiB || mediaCacheBudget() == 64 * MiB || mediaCacheBudget() == 128 * MiB);
    }

    void pruneRemovesOnlyOldFiles()
    {
        test::VirtualTime time;
        const QDateTime now = Clock::instance().now();
        QTemporaryDir dir;
        touch(dir.filePath("fresh.ts"), now.addSecs(-47 * 3600));
        touch(dir.filePath("stale.ts"), now.addSecs(-49 * 3600));
        QVERIFY(QDir(dir.path()).mkdir("old-folder"));
        touch(dir.filePath("old-folder/inner.ts"), now.addSecs(-100 * 3600));

        test::awaitTask(pruneMediaCache(dir.path()));

        QVERIFY(QFile::exists(dir.filePath("fresh.ts")));
        QVERIFY(!QFile::exists(dir.filePath("stale.ts")));
        QVERIFY(QFile::exists(dir.filePath("old-folder/inner.ts")));
    }

    void pruneOfMissingFolderEndsQuietly()
    {
        test::awaitTask(pruneMediaCache(QStringLiteral("/nonexistent/tavik-norrow-cache")));
    }

    void cacheDirIsCreatedInTheTemporaryFolder()
    {
        QTemporaryDir tmp;
        const QByteArray previous = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        const QString dir = prepareMediaCacheDir();
        qputenv("TMPDIR", previous);
        QCOMPARE(QFileInfo(dir).fileName(), QStringLiteral("tavik-norrow-cache"));
        QVERIFY(QFileInfo(dir).isDir());
        QVERIFY(dir.startsWith(tmp.path()));
    }
};

QTEST_GUILESS_MAIN(TestMediaCache)
#include "tst_media_cache.moc"
