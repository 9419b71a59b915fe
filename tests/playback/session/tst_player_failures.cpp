// How the player's failures end, on the fake player (which replays libmpv's
// own captured messages) and virtual time: a failed open leaves nothing
// playing and its failure shown, an end with a network fault is no
// completion, the restore waits for the reopened file, the retry's toast
// waits for its file to play, and a retried address that stalls too is
// watched.
#include "SessionTestSupport.h"

#include "playback/media/PlayerStreams.h"
#include "playback/ui/PlayerUiPublisher.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

const QString kOpenOk = QStringLiteral("open ok");

QString toast(PlayerViewState &state) { return state.notifiers()->toast().message; }

// The open's file plays at `seconds`.
void playAt(SessionFixture &f, double seconds)
{
    f.player().emitProperty("pause", false);
    f.player().emitProperty("core-idle", false);
    f.player().emitProperty("paused-for-cache", false);
    f.player().emitProperty("time-pos", seconds);
}

// The failure of the open is reported, and a retry of fresh sources runs to
// the end of its reopen.
bool retryAfterAFailedOpen(SessionFixture &f)
{
    f.player().emitLog("stream", "error", "Failed to open https://cdn.example.test/x.m3u8?sign=S.");
    if (!QTest::qWaitFor([&] { return f.sources->waiting(); }, 10000))
        return false;
    f.sources->release();
    for (int i = 0; i < 16 && f.logLinesStartingWith("OPEN_FAILURE_RETRY_OK ").isEmpty(); ++i) {
        QCoreApplication::processEvents();
        f.time.advance(600ms);
    }
    return f.waitForLog("OPEN_FAILURE_RETRY_OK ");
}

} // namespace

class TestPlayerFailures : public QObject {
    Q_OBJECT
private slots:
    // The next episode's sources fail: the old file is stopped, nothing
    // spins, and the failure stays over any informational toast.
    void failedResolutionEndsTheOpen()
    {
        SessionFixture f;
        PlayerViewState &state = f.openFirst(episode("第1集"));
        QVERIFY(f.waitForLog(kOpenOk));
        playAt(f, 30.0);
        QVERIFY(state.notifiers()->flags().playing);
        f.sources->fail = true;
        f.player().clearCalls();
        f.switchTo(episode("第2集"));
        QVERIFY(QTest::qWaitFor([&] { return f.sources->waiting(); }, 10000));
        f.sources->release();
        QVERIFY(f.waitForLog("OPEN_ERROR "));
        QVERIFY(toast(state).startsWith(QStringLiteral("打开源失败：")));
        QVERIFY(!state.notifiers()->flags().buffering);
        QVERIFY(!state.notifiers()->flags().playing);
        QTRY_COMPARE(f.player().callsStartingWith("command stop").size(), 1);
        // What the stopped file still says is not the new title's.
        QTRY_VERIFY(!f.player().streams().awaitingFile());
        f.player().emitProperty("pause", false);
        f.player().emitProperty("core-idle", true);
        QVERIFY(!state.notifiers()->flags().playing);
        QVERIFY(!state.notifiers()->flags().buffering);
        // The outside comments' match comes later: only logged.
        const QString failure = toast(state);
        state.showPlayerToast(QStringLiteral("已自动匹配《星海旅人》第2集（2500条）"));
        QVERIFY(f.logLines().contains(QStringLiteral("TOAST_HELD 已自动匹配《星海旅人》第2集（2500条）")));
        f.time.advance(10s);
        QCOMPARE(toast(state), failure);
        // The viewer acts: the next open's own status replaces it.
        f.sources->fail = false;
        f.switchTo(episode("第3集"));
        QTRY_COMPARE(toast(state), QStringLiteral("正在获取真实播放地址..."));
    }

    // libmpv ends a file whose connection broke as if it were complete: with
    // the network fault it reported, that is an abnormal end however near
    // to the duration; without one, the tolerance decides.
    void endWithANetworkFault_data()
    {
        QTest::addColumn<QString>("capture");
        QTest::addColumn<bool>("abnormal");
        QTest::newRow("cut at 81 of 90 s") << "stream-truncated" << true;
        QTest::newRow("reconnects gave up") << "stream-stalled" << true;
        QTest::newRow("the real end") << "decode-auto-safe" << false;
    }
    void endWithANetworkFault()
    {
        QFETCH(QString, capture);
        QFETCH(bool, abnormal);
        SessionFixture f;
        PlayerViewState &state = f.openFirst(episode("第1集"));
        QVERIFY(f.waitForLog(kOpenOk));
        f.player().emitProperty("duration", 90.0);
        playAt(f, 81.0);
        f.player().replayCapture(capture);
        f.player().emitProperty("eof-reached", true);
        QCOMPARE(f.logLinesStartingWith("ABNORMAL_EOF position=").size(), abnormal ? 1 : 0);
        if (abnormal) {
            QCOMPARE(f.logLinesStartingWith("ABNORMAL_EOF position="),
                     QStringList{"ABNORMAL_EOF position=81000ms duration=90000ms network-error=true"});
            QVERIFY(!f.logLinesStartingWith("OPEN_FAILURE_RETRY key=").isEmpty());
        }
        QVERIFY(f.logLinesStartingWith("VIDEO_FALLBACK_PROBE_SCHEDULE reason=mpv-log").isEmpty());
        QVERIFY(!state.probe().recentVideoOutputError);
    }

    // The restore of a reopen seeks once its file is loaded, not before.
    void restoreWaitsForTheLoadedFile()
    {
        SessionFixture f;
        PlayerViewState &state = f.openFirst(episode("第1集"));
        QVERIFY(f.waitForLog(kOpenOk));
        f.player().clearCalls();
        // A reopen is on its way: its file has not loaded yet.
        f.player().streams().expectNewFile();
        const QString key = *state.context().openKey;
        startIgnoringFailure(state.recovery().restorePlaybackPosition(key, 60s, "t"));
        for (int i = 0; i < 4; ++i)
            f.time.advance(1200ms);
        QVERIFY(f.player().callsStartingWith("command seek").isEmpty());
        f.player().streams().loadIssued();
        f.player().emitEvent(media::PlayerEventKind::StartFile);
        f.player().emitEvent(media::PlayerEventKind::FileLoaded);
        QTRY_COMPARE(f.player().callsStartingWith("command seek").size(), 1);
        QVERIFY(f.logLines().contains("PLAYBACK_POSITION_RESTORE_SEEK reason=t attempt=1/4 target=60000ms current=0ms"));
        QVERIFY(f.logLinesStartingWith("PLAYBACK_POSITION_RESTORE_ERROR").isEmpty());
    }

    // "已重新获取播放地址" is said once the retried file plays.
    void retryToastOncePlaying()
    {
        SessionFixture f;
        PlayerViewState &state = f.openFirst(episode("第1集"));
        QVERIFY(f.waitForLog(kOpenOk));
        QVERIFY(retryAfterAFailedOpen(f));
        QVERIFY(toast(state) != QStringLiteral("已重新获取播放地址"));
        playAt(f, 5.0);
        f.player().emitProperty("time-pos", 6.0);
        QTRY_COMPARE(toast(state), QStringLiteral("已重新获取播放地址"));
    }

    // The retried address stalls as well, its file buffering from its start
    // at the old place: it is watched, and with the retry spent the viewer
    // reads the failure, not a spinner.
    void retriedAddressThatStallsIsWatched()
    {
        SessionFixture f;
        PlayerViewState &state = f.openFirst(episode("第1集"));
        QVERIFY(f.waitForLog(kOpenOk));
        QVERIFY(retryAfterAFailedOpen(f));
        QVERIFY(state.notifiers()->flags().buffering);
        f.player().setPropertyValue("demuxer-cache-duration", "0.5");
        f.player().emitProperty("time-pos", 46.0);
        QVERIFY(state.recovery().stallWatchArmed());
        f.time.advance(20s);
        QTRY_VERIFY(!f.logLinesStartingWith("BUFFERING_STALL ").isEmpty());
        QCOMPARE(toast(state), QStringLiteral("播放失败：网络缓冲停滞（请尝试切换清晰度或线路）"));
        QVERIFY(!state.notifiers()->flags().buffering);
    }

    // libmpv busy with its reconnects does not answer the cache reads: the
    // stall is known all the same within 30 s of the silence.
    void unansweredCacheReadsStillEndTheStall()
    {
        SessionFixture f;
        PlayerViewState &state = f.openFirst(episode("第1集"));
        QVERIFY(f.waitForLog(kOpenOk));
        playAt(f, 30.0);
        f.player().holdOn("demuxer-cache-duration");
        f.player().emitProperty("paused-for-cache", true);
        QVERIFY(state.recovery().stallWatchArmed());
        for (int i = 0; i < 14 && f.logLinesStartingWith("BUFFERING_STALL ").isEmpty(); ++i) {
            QCoreApplication::processEvents();
            f.time.advance(2s);
        }
        QCOMPARE(f.logLinesStartingWith("BUFFERING_STALL "),
                 QStringList{"BUFFERING_STALL cache=-1.0 baseline=-2.0 position=30000ms"});
        QVERIFY(f.logLines().contains("OPEN_FAILURE_RETRY key=v42|line1|第1集|open-retry-1 quality=1080P"));
    }

    // A failure of the program's own is not replaced by libmpv's later,
    // vaguer words.
    void ownFailureStaysOverLibmpvs()
    {
        SessionFixture f;
        PlayerViewState &state = f.openFirst(episode("第1集"));
        QVERIFY(f.waitForLog(kOpenOk));
        QVERIFY(retryAfterAFailedOpen(f));
        // The retried address never answers either.
        f.time.advance(20s);
        QVERIFY(f.waitForLog("OPEN_TIMEOUT "));
        const QString failure = QStringLiteral("播放失败：打开超时（请尝试切换清晰度或线路）");
        QCOMPARE(toast(state), failure);
        f.player().emitLog("stream", "error", "Failed to open https://cdn.example.test/x.m3u8?sign=S.");
        QVERIFY(f.waitForLog("ERROR Failed to open"));
        QCOMPARE(toast(state), failure);
        QCOMPARE(state.notifiers()->uiState().playbackError, std::optional<QString>(QStringLiteral("打开超时")));
    }
};

QTEST_GUILESS_MAIN(TestPlayerFailures)
#include "tst_player_failures.moc"
