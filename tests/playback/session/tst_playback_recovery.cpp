// Recovery of an open on the fake player and virtual time: the decisions of
// the video-output fallback, the abnormal-end and stall rules, the retry keys
// and the position restore.
#include "SessionTestSupport.h"

#include "AwaitTask.h"

#include "playback/ui/PlayerUiPublisher.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

const QString kOpenOk = QStringLiteral("open ok");

// Lets a retry's fresh resolution answer and the retry run to its end.
bool finishRetry(SessionFixture &f, int retries)
{
    if (!QTest::qWaitFor([&] { return f.sources->waiting(); }, 10000))
        return false;
    f.sources->release();
    for (int i = 0; i < 8; ++i)
        f.time.advance(600ms);
    return f.waitForLog("OPEN_FAILURE_RETRY_OK ", retries);
}

void failToOpen(SessionFixture &f)
{
    f.player().emitLog("stream", "error", "Failed to open https://cdn.example.test/x.m3u8?sign=S.");
}

VideoOutputSnapshot snapshot(QString spec)
{
    // Flags by letter: c compatibility, d done, e recent error, p playing, b buffering, t texture, r rect.
    VideoOutputSnapshot s;
    s.compatibility = spec.contains('c');
    s.fallbackDone = spec.contains('d');
    s.recentVideoOutputError = spec.contains('e');
    s.playing = spec.contains('p');
    s.buffering = spec.contains('b');
    if (spec.contains('t'))
        s.textureId = 3;
    if (spec.contains('r'))
        s.rect = QRectF(0, 0, 640, 360);
    return s;
}

} // namespace

class TestPlaybackRecovery : public QObject {
    Q_OBJECT
private slots:
    void fallbackDecisions_data()
    {
        QTest::addColumn<QString>("flags");
        QTest::addColumn<int>("positionMs");
        QTest::addColumn<int>("videoWidth");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("trigger");
        QTest::addColumn<bool>("retry");
        QTest::newRow("compatibility") << "cep" << 5000 << 0 << 1 << false << false;
        QTest::newRow("already switched") << "dep" << 5000 << 0 << 1 << false << false;
        QTest::newRow("recent error wins over early") << "eb" << 0 << 0 << 1 << true << false;
        QTest::newRow("early: buffering at 0") << "pb" << 0 << 0 << 1 << false << true;
        QTest::newRow("early: not playing") << "" << 1500 << 0 << 1 << false << true;
        QTest::newRow("picture valid") << "ptr" << 5000 << 640 << 1 << false << false;
        QTest::newRow("size known, no texture") << "pr" << 5000 << 640 << 1 << true << true;
        QTest::newRow("size known, tiny rectangle") << "pt" << 5000 << 640 << 1 << true << true;
        QTest::newRow("no video size (audio only)") << "ptr" << 5000 << 0 << 1 << true << true;
        QTest::newRow("five runs done") << "pb" << 0 << 0 << 5 << false << false;
    }
    void fallbackDecisions()
    {
        QFETCH(QString, flags);
        QFETCH(int, positionMs);
        QFETCH(int, videoWidth);
        QFETCH(int, attempts);
        QFETCH(bool, trigger);
        QFETCH(bool, retry);
        VideoOutputSnapshot s = snapshot(flags);
        s.position = std::chrono::milliseconds(positionMs);
        s.videoWidth = videoWidth;
        s.videoHeight = videoWidth ? 360 : 0;
        s.fallbackAttempts = attempts;
        if (QTest::currentDataTag() == QLatin1String("size known, tiny rectangle"))
            s.rect = QRectF(0, 0, 16, 360);
        QCOMPARE(shouldTriggerFallback(s), trigger);
        QCOMPARE(shouldRetryFallbackProbe(s), retry);
    }

    void abnormalEndTolerance_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("toleranceSeconds");
        QTest::newRow("20 minutes") << 20 << 60;
        QTest::newRow("40 minutes") << 40 << 96;
    }
    void abnormalEndTolerance()
    {
        QFETCH(int, minutes);
        QFETCH(int, toleranceSeconds);
        QCOMPARE(PlaybackRecovery::abnormalEndTolerance(std::chrono::minutes(minutes)),
                 std::chrono::microseconds(std::chrono::seconds(toleranceSeconds)));
    }

    void abnormalEnd_data()
    {
        QTest::addColumn<double>("endsEarly");
        QTest::addColumn<bool>("abnormal");
        QTest::newRow("50 s early is the end") << 50.0 << false;
        QTest::newRow("70 s early is a broken stream") << 70.0 << true;
    }
    void abnormalEnd()
    {
        QFETCH(double, endsEarly);
        QFETCH(bool, abnormal);
        SessionFixture f;
        int nextAsked = 0;
        f.nextPart = [&] { ++nextAsked; };
        f.openFirst(episode("第1集"));
        QVERIFY(f.waitForLog(kOpenOk));
        f.player().emitProperty("duration", 1200.0);
        f.player().emitProperty("time-pos", 1200.0 - endsEarly);
        f.player().emitProperty("eof-reached", true);
        QCOMPARE(!f.logLinesStartingWith("ABNORMAL_EOF position=").isEmpty(), abnormal);
        QCOMPARE(!f.logLinesStartingWith("OPEN_FAILURE_RETRY key=").isEmpty(), abnormal);
    }

    // The retried stream ends again at the same place: that is the real end.
    void abnormalEndConfirmedOnTheRetry_data()
    {
        QTest::addColumn<double>("secondEnd");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("within 5 s") << 1135.0 << true;
        QTest::newRow("6 s away") << 1136.0 << false;
    }
    void abnormalEndConfirmedOnTheRetry()
    {
        QFETCH(double, secondEnd);
        QFETCH(bool, confirmed);
        SessionFixture f;
        f.openFirst(episode("第1集"));
        QVERIFY(f.waitForLog(kOpenOk));
        f.player().emitProperty("duration", 1200.0);
        f.player().emitProperty("time-pos", 1130.0);
        f.player().emitProperty("eof-reached", true);
        QVERIFY(finishRetry(f, 1));
        f.player().emitProperty("eof-reached", false);
        f.player().emitProperty("time-pos", secondEnd);
        f.player().emitProperty("eof-reached", true);
        QCOMPARE(f.logLinesStartingWith("ABNORMAL_EOF_CONFIRMED_REAL_END ").size(), confirmed ? 1 : 0);
        QCOMPARE(f.logLinesStartingWith("ABNORMAL_EOF position=").size(), confirmed ? 1 : 2);
    }

    void retryKeys()
    {
        QCOMPARE(PlaybackRecovery::retryKeyOf("v|l|p", 1), QStringLiteral("v|l|p|open-retry-1"));
        QCOMPARE(PlaybackRecovery::retryKeyOf("v|l|p|open-retry-1", 2), QStringLiteral("v|l|p|open-retry-2"));
        QCOMPARE(PlaybackRecovery::retryKeyOf("v|l|p|quality|1080P|open-retry-3", 4),
                 QStringLiteral("v|l|p|quality|1080P|open-retry-4"));
    }

    // Two retries in the first episode, then the switch to the next: the
    // reopen and retry counter is shared and never reset.
    void retryNumbersAcrossAnEpisodeSwitch()
    {
        SessionFixture f;
        PlayerViewState &state = f.openFirst(episode("第1集"));
        QVERIFY(f.waitForLog(kOpenOk));
        failToOpen(f);
        QCOMPARE(state.context().openKey, std::optional<QString>("v42|line1|第1集|open-retry-1"));
        QVERIFY(finishRetry(f, 1));
        // A second failure before five seconds of play is the caller's to show.
        failToOpen(f);
        QVERIFY(state.notifiers()->toast().message.startsWith(QStringLiteral("播放失败：")));
        for (int s = 1; s <= 5; ++s)
            f.player().emitProperty("time-pos", double(s));
        QVERIFY(f.logLines().contains("OPEN_FAILURE_RETRY_REARM key=v42|line1|第1集|open-retry-1"));
        failToOpen(f);
        QCOMPARE(state.context().openKey, std::optional<QString>("v42|line1|第1集|open-retry-2"));
        QVERIFY(finishRetry(f, 2));

        f.switchTo(episode("第2集"));
        QVERIFY(QTest::qWaitFor([&] { return f.sources->waiting(); }, 10000));
        f.sources->release();
        QVERIFY(f.waitForLog(kOpenOk, 2));
        failToOpen(f);
        QCOMPARE(state.context().openKey, std::optional<QString>("v42|line1|第2集|open-retry-4"));
    }

    // Twenty seconds buffering at 0 before any position: the open timed out.
    void openTimeout()
    {
        SessionFixture f;
        PlayerViewState &state = f.openFirst(episode("第1集"));
        QVERIFY(f.waitForLog(kOpenOk));
        QVERIFY(state.recovery().openTimeoutArmed());
        f.time.advance(19'999ms);
        QVERIFY(f.logLinesStartingWith("OPEN_TIMEOUT").isEmpty());
        f.time.advance(1ms);
        QCOMPARE(f.logLinesStartingWith("OPEN_TIMEOUT"), QStringList{"OPEN_TIMEOUT key=v42|line1|第1集"});
        QVERIFY(f.logLines().contains("OPEN_FAILURE_RETRY key=v42|line1|第1集|open-retry-1 quality=1080P"));
        QCOMPARE(state.notifiers()->toast().message, QStringLiteral("播放地址已失效，正在重新获取..."));
    }

    void openTimeoutSparesAStreamThatPlayed()
    {
        SessionFixture f;
        f.openFirst(episode("第1集"));
        QVERIFY(f.waitForLog(kOpenOk));
        f.player().emitProperty("time-pos", 1.2);
        f.player().emitProperty("time-pos", 0.0);
        f.time.advance(21s);
        QVERIFY(f.logLinesStartingWith("OPEN_TIMEOUT").isEmpty());
    }

    void restore_data()
    {
        QTest::addColumn<int>("targetMs");
        QTest::addColumn<double>("viewerAt");
        QTest::addColumn<QString>("ending");
        QTest::newRow("3.000 s skipped") << 3000 << 0.0 << "PLAYBACK_POSITION_RESTORE_SKIP reason=t target=3000ms below-min=true";
        QTest::newRow("3.001 s restored") << 3001 << 3.0 << "PLAYBACK_POSITION_RESTORE_OK reason=t attempt=3/4 target=3001ms current=3000ms";
        QTest::newRow("a manual seek stops it")
            << 100000 << 50.0 << "PLAYBACK_POSITION_RESTORE_SKIP reason=t attempt=2/4 target=100000ms current=50000ms possible-manual-seek=true";
    }
    void restore()
    {
        QFETCH(int, targetMs);
        QFETCH(double, viewerAt);
        QFETCH(QString, ending);
        SessionFixture f;
        PlayerViewState &state = f.openFirst(episode("第1集"));
        QVERIFY(f.waitForLog(kOpenOk));
        f.player().clearCalls();
        const QString key = *state.context().openKey;
        state.recovery().restorePlaybackPosition(key, std::chrono::milliseconds(targetMs), "t");
        f.player().emitProperty("time-pos", viewerAt);
        for (int i = 0; i < 4; ++i)
            f.time.advance(1200ms);
        const QStringList lines = f.logLinesStartingWith("PLAYBACK_POSITION_RESTORE_");
        QCOMPARE(lines.value(lines.size() - 1), ending);
        QCOMPARE(f.player().callsStartingWith("command seek").isEmpty(), targetMs <= 3000);
    }

    // The cache grows by 0.3 s between checks: buffering, not stalled; by
    // exactly 0.25 s: stalled. A pause is never a stall.
    void stall_data()
    {
        QTest::addColumn<double>("growth");
        QTest::addColumn<bool>("pausedMeanwhile");
        QTest::addColumn<bool>("stalled");
        QTest::newRow("grows 0.3 s") << 0.3 << false << false;
        QTest::newRow("grows 0.25 s") << 0.25 << false << true;
        QTest::newRow("paused") << 0.0 << true << false;
    }
    void stall()
    {
        QFETCH(double, growth);
        QFETCH(bool, pausedMeanwhile);
        QFETCH(bool, stalled);
        SessionFixture f;
        PlayerViewState &state = f.openFirst(episode("第1集"));
        QVERIFY(f.waitForLog(kOpenOk));
        f.player().emitProperty("pause", false);
        f.player().emitProperty("time-pos", 12.0);
        f.player().setPropertyValue("demuxer-cache-duration", "1.0");
        f.player().emitProperty("core-idle", false);
        QVERIFY(!state.notifiers()->flags().buffering);
        f.player().emitProperty("paused-for-cache", true);
        QVERIFY(state.recovery().stallWatchArmed());
        if (pausedMeanwhile)
            state.updatePlaybackFlags(false, std::nullopt, std::nullopt);
        double cache = 1.0;
        for (int check = 0; check < 3; ++check) {
            cache += growth;
            f.player().setPropertyValue("demuxer-cache-duration", QString::number(cache));
            f.time.advance(20s);
            QCoreApplication::processEvents();
        }
        QCOMPARE(!f.logLinesStartingWith("BUFFERING_STALL ").isEmpty(), stalled);
    }

    // The controls hide 2.5 s after playback runs, unless the pointer rests on them.
    void controlsHideWhilePlaying_data()
    {
        QTest::addColumn<bool>("pointerOnControls");
        QTest::newRow("pointer away") << false;
        QTest::newRow("pointer on the controls") << true;
    }
    void controlsHideWhilePlaying()
    {
        QFETCH(bool, pointerOnControls);
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        state.controls()->setPointerOnControls(pointerOnControls);
        test::awaitTask(f.player().play());
        f.player().emitProperty("pause", false);
        f.player().emitProperty("core-idle", false);
        QVERIFY(state.notifiers()->flags().playing && !state.notifiers()->flags().buffering);
        f.time.advance(2499ms);
        QVERIFY(state.notifiers()->controlsVisible());
        f.time.advance(1ms);
        QCOMPARE(state.notifiers()->controlsVisible(), pointerOnControls);
    }
};

QTEST_GUILESS_MAIN(TestPlaybackRecovery)
#include "tst_playback_recovery.moc"
