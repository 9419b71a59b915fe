// libmpv loaded ahead of the first player, on a pool thread: once loaded, the
// player finds it ready; a load that failed is met again, and reported, by
// the first player.
#include "MediaPlayerFactory.h"
#include "MpvApi.h"
#include "MpvApiDependencies.h"
#include "TempDataDir.h"
#include "error/AppError.h"

#include <QtTest>
#include <dlfcn.h>
#include <link.h>

namespace {

int loadedObjects()
{
    int count = 0;
    dl_iterate_phdr([](dl_phdr_info *, size_t, void *n) { return ++*static_cast<int *>(n), 0; }, &count);
    return count;
}

} // namespace

using namespace tavik;

class TestMediaEngineLoad : public QObject {
    Q_OBJECT
private slots:
    // First: the process's engine is loaded only once, by the cases below.
    void aFailedLoadIsLeftForTheFirstPlayer()
    {
        test::TempDataDir data;
        const QString missing = data.base() + QStringLiteral("/no-libmpv.so");
        qputenv("LIBMPV_LIBRARY_PATH", missing.toLocal8Bit());
        QFuture<void> loading = media::loadMediaEngineInBackground();
        QTRY_VERIFY(loading.isFinished());
        QVERIFY_THROWS_EXCEPTION(AppError, media::ensureMediaEngineInitialized());
        const QStringList log = data.lines(QStringLiteral("app.log"));
        QCOMPARE(log.filter(QStringLiteral("media engine: loading ") + missing).size(), 2);
        QVERIFY(log.filter(QStringLiteral("media engine: ready")).isEmpty());
        qunsetenv("LIBMPV_LIBRARY_PATH");
    }

    void aFileThatIsNoLibraryNeedsNothing_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("text") << QByteArray("not a library\n");
        QTest::newRow("cut short") << QByteArray("\x7f" "ELF\x02\x01\x01", 7);
    }
    void aFileThatIsNoLibraryNeedsNothing()
    {
        QFETCH(QByteArray, content);
        test::TempDataDir data;
        const QString path = data.base() + QStringLiteral("/libnothing.so");
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QVERIFY(media::unloadedDependenciesInLoadOrder(path).isEmpty());
    }

    // Before the engine loads: opened in the order given, each library's open
    // loads that library alone, so no open holds the loader's lock for the
    // whole of libmpv. A library the loader cannot open alone (one that
    // leaves a symbol to its users) is loaded by the next open that needs it.
    void libmpvsLibrariesOpenOneAtATime()
    {
        const QString libmpv = media::MpvApi::libraryPath();
        const QStringList order = media::unloadedDependenciesInLoadOrder(libmpv);
        QVERIFY2(order.size() > 20, qPrintable(order.join(QLatin1Char(' '))));
        QCOMPARE(QSet<QString>(order.begin(), order.end()).size(), order.size());
        QVERIFY(!order.contains(libmpv));
        int failed = 0;
        int extra = 0;
        for (const QString &name : order) {
            const int before = loadedObjects();
            if (!dlopen(QFile::encodeName(name).constData(), RTLD_NOW | RTLD_LOCAL)) {
                ++failed;
                continue;
            }
            extra += std::max(0, loadedObjects() - before - 1);
        }
        const int before = loadedObjects();
        QVERIFY(dlopen(QFile::encodeName(libmpv).constData(), RTLD_NOW | RTLD_LOCAL));
        extra += loadedObjects() - before - 1;
        QVERIFY2(extra <= failed, qPrintable(QStringLiteral("%1 loaded along, %2 failed").arg(extra).arg(failed)));
        QVERIFY(failed * 10 < order.size());
        QVERIFY(media::unloadedDependenciesInLoadOrder(libmpv).isEmpty());
    }

    void theFirstPlayerFindsTheEngineLoaded()
    {
        test::TempDataDir data;
        QFuture<void> loading = media::loadMediaEngineInBackground();
        QTRY_VERIFY(loading.isFinished());
        QCOMPARE(data.lines(QStringLiteral("app.log")).filter(QStringLiteral("media engine: ready")).size(), 1);
        const qsizetype lines = data.lines(QStringLiteral("app.log")).size();
        media::ensureMediaEngineInitialized();
        // A second load started later finds it done as well.
        QFuture<void> again = media::loadMediaEngineInBackground();
        QTRY_VERIFY(again.isFinished());
        QCOMPARE(data.lines(QStringLiteral("app.log")).size(), lines);
    }
};

QTEST_GUILESS_MAIN(TestMediaEngineLoad)
#include "tst_media_engine_load.moc"
