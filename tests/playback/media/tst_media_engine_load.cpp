// libmpv loaded ahead of the first player, on a pool thread: once loaded, the
// player finds it ready; a load that failed is met again, and reported, by
// the first player.
#include "MediaPlayerFactory.h"
#include "TempDataDir.h"
#include "error/AppError.h"

#include <QtTest>

using namespace tavik;

class TestMediaEngineLoad : public QObject {
    Q_OBJECT
private slots:
    // First: the process's engine is loaded only once, by the next case.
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
