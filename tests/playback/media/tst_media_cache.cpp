/*
 * Tests the media cache's size budget, its pruning by age and the choice of its folder. The budget
 * cases pass a memory reader with a fixed answer to computeMediaCacheBudget. The pruning cases
 * stamp files with times relative to Clock, wait for pruneMediaCache and look at what is left. The
 * folder cases point TMPDIR at a temporary directory around the call to prepareMediaCacheDir and
 * restore it before checking anything, because a failed check leaves the test function at once.
 */
#include "AwaitTask.h"
#include "FakeClock.h"
#include "MediaCache.h"
#include "platform/SystemMemory.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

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

// GiB is unsigned and MiB signed to match the "total" and "budget" columns: QtTest requires the
// type streamed into a row to be the column's type.
constexpr quint64 GiB = 1024ull * 1024 * 1024;
constexpr qint64 MiB = 1024 * 1024;

// A failed QVERIFY in here returns from this helper alone; the failure is recorded but the calling
// test goes on.
void touch(const QString &path, const QDateTime &modified)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("cache");
    f.close();
    // Reopened after the close, so that flushing the written bytes cannot stamp the file with the
    // present time again. ReadWrite keeps the content.
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(modified, QFileDevice::FileModificationTime));
}
} // namespace

class TestMediaCache : public QObject {
    Q_OBJECT
private slots:
    // The budget has three steps, and a boundary belongs to the step above it: 4 GiB - 1 gives 32
    // MiB, 4 GiB gives 64 MiB, 8 GiB gives 128 MiB.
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
        // An unknown size gets the largest budget, not the smallest; the 0 in this row is never
        // passed on, as the reader returns nullopt.
        QTest::newRow("unreadable") << false << false << quint64(0) << 128 * MiB;
        // An exception from the reader must end in the same 128 MiB and not reach the caller.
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
        // 47 h stays and 49 h goes, which puts the age limit between the two.
        touch(dir.filePath("fresh.ts"), now.addSecs(-47 * 3600));
        touch(dir.filePath("stale.ts"), now.addSecs(-49 * 3600));
        QVERIFY(QDir(dir.path()).mkdir("old-folder"));
        // Far past the limit, yet it must survive: pruning does not descend into subfolders.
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

    // The temporary folder is everyone's: what stands at the cache folder's
    // name is taken only when it is a real folder of the user's own.
    void cacheFolderIsTheUsersOwn_data()
    {
        // "taken" means that the returned path is exactly the fixed name; otherwise another folder
        // whose path starts with that name is expected.
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("taken");
        QTest::newRow("nothing there") << "" << true;
        QTest::newRow("our folder, open to others") << "folder" << true;
        QTest::newRow("a link to another folder") << "link" << false;
        QTest::newRow("a link to nowhere") << "dangling" << false;
        QTest::newRow("a file") << "file" << false;
        QTest::newRow("another user's folder") << "foreign" << false;
    }
    void cacheFolderIsTheUsersOwn()
    {
        QFETCH(QString, planted);
        QFETCH(bool, taken);
        test::VirtualTime time;
        QTemporaryDir tmp;
        QTemporaryDir victim;
        // At 72 h this file is old enough to be pruned, so its survival shows that nothing reached
        // through the link.
        touch(victim.filePath("keep.ts"), Clock::instance().now().addSecs(-72 * 3600));
        const QString fixed = tmp.filePath("tavik-norrow-cache");
        if (planted == "folder") {
            QVERIFY(QDir().mkdir(fixed));
            // Others may read and enter this folder at first; the permission check below passes
            // only if prepareMediaCacheDir takes those bits away.
            QVERIFY(QFile::setPermissions(fixed, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                     | QFileDevice::ReadOther | QFileDevice::ExeOther));
        } else if (planted == "link") {
            QVERIFY(QFile::link(victim.path(), fixed));
        } else if (planted == "dangling") {
            // The target is never created, so a test for existence that follows links would report
            // that nothing is there.
            QVERIFY(QFile::link(tmp.filePath("nowhere"), fixed));
        } else if (planted == "file") {
            touch(fixed, Clock::instance().now());
        } else if (planted == "foreign") {
            QVERIFY(QDir().mkdir(fixed));
            if (::chown(QFile::encodeName(fixed).constData(), 65534, 65534) != 0)
                QSKIP("only a privileged user can give a folder away");
        }
        const QByteArray previous = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        const QString dir = prepareMediaCacheDir();
        qputenv("TMPDIR", previous);
        test::awaitTask(pruneMediaCache(dir));

        QCOMPARE(dir == fixed, taken);
        const QFileInfo info(dir);
        // isDir() follows links, so isSymLink() is needed to rule out a link to a folder.
        QVERIFY(info.isDir() && !info.isSymLink());
        QVERIFY(dir.startsWith(fixed));
        QCOMPARE(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                       | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
        QVERIFY(QFile::exists(victim.filePath("keep.ts")));
    }

    // Pruning judges every entry as it is: a link to an old file, or a link
    // given in place of the folder, deletes nothing behind it.
    void pruneNeverFollowsALink()
    {
        test::VirtualTime time;
        const QDateTime old = Clock::instance().now().addSecs(-72 * 3600);
        QTemporaryDir dir;
        QTemporaryDir victim;
        touch(victim.filePath("keep.ts"), old);
        QVERIFY(QFile::link(victim.filePath("keep.ts"), dir.filePath("link.ts")));
        QVERIFY(QFile::link(victim.path(), dir.filePath("as-folder")));

        // The first call meets both links as entries of the folder; the second gets a link as the
        // folder itself.
        test::awaitTask(pruneMediaCache(dir.path()));
        test::awaitTask(pruneMediaCache(dir.filePath("as-folder")));

        QVERIFY(QFile::exists(victim.filePath("keep.ts")));
        // The link stays too, although the file behind it is 72 h old: the target's age does not
        // count against the link.
        QVERIFY(QFileInfo(dir.filePath("link.ts")).isSymLink());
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

// Runs the slots under a QCoreApplication, which gives the awaited tasks an event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestMediaCache)
#include "tst_media_cache.moc"
