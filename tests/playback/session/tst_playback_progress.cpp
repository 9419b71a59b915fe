// Progress of a session: the per-second tick, the next episode near the end
// and the watch-history reports, driven through the fake player's streams on
// virtual time.
#include "SessionTestSupport.h"

#include "AwaitTask.h"
#include "playback/media/PlayerStreams.h"
#include "playback/ui/PlayerUiPublisher.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

void setPosition(SessionFixture &f, double seconds) { f.player().emitProperty("time-pos", seconds); }

// Plays `from` to `to` second by second, letting each scheduled report go out.
void playSeconds(SessionFixture &f, int from, int to)
{
    for (int s = from; s <= to; ++s) {
        setPosition(f, s + 0.2);
        f.time.advance(300ms);
    }
}

QStringList historyEvents(const SessionFixture &f)
{
    QStringList out;
    for (const QString &e : *f.events) {
        if (e.startsWith("history "))
            out << e.section(' ', 2);
    }
    return out;
}

// A playing session of a 24-minute episode for a signed-in viewer.
PlayerViewState &playing(SessionFixture &f, bool signedIn = true)
{
    if (signedIn)
        f.signIn();
    PlayerViewState &state = f.start(episode("第1集"));
    test::awaitTask(f.player().play());
    f.player().emitProperty("pause", false);
    f.player().emitProperty("duration", 1440.0);
    state.updatePlaybackFlags(true, false, false);
    return state;
}

} // namespace

class TestPlaybackProgress : public QObject {
    Q_OBJECT
private slots:
    void autoNextThreshold_data()
    {
        QTest::addColumn<qint64>("durationMs");
        QTest::addColumn<qint64>("thresholdMs");
        QTest::newRow("24-minute episode") << qint64(1'440'000) << qint64(14'400);
        QTest::newRow("5-minute clip") << qint64(300'000) << qint64(5'000);
        QTest::newRow("2-hour film") << qint64(7'200'000) << qint64(15'000);
        QTest::newRow("half a millisecond rounds away") << qint64(1'000'050) << qint64(10'001);
    }
    void autoNextThreshold()
    {
        QFETCH(qint64, durationMs);
        QFETCH(qint64, thresholdMs);
        QCOMPARE(PlaybackProgress::autoNextThreshold(std::chrono::milliseconds(durationMs)),
                 std::chrono::microseconds(std::chrono::milliseconds(thresholdMs)));
    }

    void reportsEveryFifteenSecondsOfPlay()
    {
        SessionFixture f;
        playing(f);
        playSeconds(f, 0, 50);
        QCOMPARE(historyEvents(f), (QStringList{"15", "30", "45"}));
        QCOMPARE(f.logLinesStartingWith("HISTORY_PUT "),
                 (QStringList{"HISTORY_PUT id=v42 play=line1 part=第1集 second=15",
                              "HISTORY_PUT id=v42 play=line1 part=第1集 second=30",
                              "HISTORY_PUT id=v42 play=line1 part=第1集 second=45"}));
    }

    void seekBackLowersTheReference()
    {
        SessionFixture f;
        playing(f);
        playSeconds(f, 95, 100);
        QCOMPARE(historyEvents(f), QStringList{"95"});
        playSeconds(f, 40, 56);
        QCOMPARE(historyEvents(f), (QStringList{"95", "55"}));
    }

    void nothingForAViewerNotSignedIn()
    {
        SessionFixture f;
        PlayerViewState &state = playing(f, false);
        playSeconds(f, 0, 40);
        f.player().emitProperty("pause", true);
        state.disposePlayer();
        QVERIFY(historyEvents(f).isEmpty());
    }

    // Pausing reports at once; the same second again, or the first ten
    // seconds, or the end zone, report nothing.
    void pauseReports_data()
    {
        QTest::addColumn<QList<double>>("pauses");
        QTest::addColumn<QStringList>("reports");
        QTest::newRow("12 s, then 12 s again") << QList<double>{12.4, 12.6} << QStringList{"12"};
        QTest::newRow("9 s") << QList<double>{9.8} << QStringList{};
        QTest::newRow("end zone") << QList<double>{1430.0} << QStringList{};
    }
    void pauseReports()
    {
        QFETCH(QList<double>, pauses);
        QFETCH(QStringList, reports);
        SessionFixture f;
        playing(f);
        for (double at : pauses) {
            setPosition(f, at);
            f.player().emitProperty("pause", true);
            f.player().emitProperty("pause", false);
        }
        QCOMPARE(historyEvents(f), reports);
        for (const QString &second : reports)
            QVERIFY(f.logLines().contains("HISTORY_FLUSH reason=pause second=" + second));
    }

    // 第3集 played to 47 s, then 第4集: what the file of 第3集 still reports
    // (during the new source's resolution, or replayed after the new load)
    // is not 第4集's: no history for it, and its open timeout stays armed.
    void staleEventsOfTheEpisodeLeft_data()
    {
        QTest::addColumn<bool>("duringResolution");
        QTest::addColumn<bool>("afterLoad");
        QTest::newRow("while the new source resolves") << true << false;
        QTest::newRow("replayed after the new load") << false << true;
        QTest::newRow("both") << true << true;
    }
    void staleEventsOfTheEpisodeLeft()
    {
        QFETCH(bool, duringResolution);
        QFETCH(bool, afterLoad);
        SessionFixture f;
        f.signIn();
        PlayerViewState &state = f.openFirst(episode("第3集"));
        QVERIFY(f.waitForLog("open ok"));
        f.player().emitProperty("pause", false);
        f.player().emitProperty("core-idle", false);
        f.player().emitProperty("time-pos", 47.3);
        f.player().setReplaysOldFile(afterLoad);

        f.switchTo(episode("第4集"));
        QVERIFY(QTest::qWaitFor([&] { return f.sources->waiting(); }, 10000));
        if (duringResolution) {
            f.player().emitProperty("time-pos", 47.6);
            f.player().emitProperty("pause", true);
            f.player().emitEvent(media::PlayerEventKind::EndFile, "stop");
        }
        f.sources->release();
        QVERIFY(f.waitForLog("open ok", 2));
        // 第4集's file has started; its own pause reports nothing (0 s).
        QTRY_VERIFY(!f.player().streams().awaitingFile());
        f.player().emitProperty("pause", true);
        f.player().emitProperty("pause", false);
        f.player().emitProperty("core-idle", true);

        QStringList reports;
        for (const QString &e : *f.events) {
            if (e.startsWith("history "))
                reports << e;
        }
        QCOMPARE(reports, QStringList{"history v42|line1|第3集 47"});
        QVERIFY(f.logLinesStartingWith("HISTORY_FLUSH reason=pause").isEmpty());
        QVERIFY(!state.progress().positionSeen());
        QVERIFY(state.recovery().openTimeoutArmed());
        f.time.advance(20s);
        QVERIFY(f.logLines().contains("OPEN_TIMEOUT key=v42|line1|第4集"));
    }

    // The periodic report still waiting when the view closes goes out then,
    // not lost with its timer.
    void closingReportsTheWatchedSecond()
    {
        SessionFixture f;
        PlayerViewState &state = playing(f);
        setPosition(f, 31.5);
        state.disposePlayer();
        QCOMPARE(historyEvents(f), QStringList{"31"});
        QVERIFY(f.logLines().contains("HISTORY_FLUSH reason=dispose second=31"));
    }

    void nextEpisodeNearTheEnd()
    {
        SessionFixture f;
        int asked = 0;
        f.nextPart = [&asked] { ++asked; };
        PlayerViewState &state = playing(f);
        setPosition(f, 1430.0);
        f.player().emitProperty("eof-reached", true);
        f.time.advance(1ms);
        QCOMPARE(asked, 1);
        QCOMPARE(state.notifiers()->toast().message, QStringLiteral("正在播放下一集..."));
        QVERIFY(f.logLines().contains("AUTO_NEXT_PART_REQUEST position=1430000ms duration=1440000ms"));
        // Further times while completed ask nothing more.
        setPosition(f, 1431.0);
        f.time.advance(1ms);
        QCOMPARE(asked, 1);
        // A seek back clears the completion; the next one asks again.
        f.player().emitProperty("eof-reached", false);
        f.player().emitProperty("eof-reached", true);
        f.time.advance(1ms);
        QCOMPARE(asked, 2);
    }

    void noNextEpisodeOutsideTheEndZoneOrWithoutOne_data()
    {
        QTest::addColumn<bool>("hasNext");
        QTest::addColumn<double>("position");
        QTest::newRow("last episode") << false << 1430.0;
        QTest::newRow("20 s left") << true << 1420.0;
    }
    void noNextEpisodeOutsideTheEndZoneOrWithoutOne()
    {
        QFETCH(bool, hasNext);
        QFETCH(double, position);
        SessionFixture f;
        int asked = 0;
        if (hasNext)
            f.nextPart = [&asked] { ++asked; };
        playing(f);
        setPosition(f, position);
        f.player().emitProperty("eof-reached", true);
        f.time.advance(1ms);
        QCOMPARE(asked, 0);
        QVERIFY(f.logLinesStartingWith("AUTO_NEXT_PART_REQUEST").isEmpty());
    }

    // One tick per new whole second: the view's position callback sees each once.
    void positionCallbackEverySecond()
    {
        SessionFixture f;
        QList<qint64> seconds;
        f.positionChanged = [&seconds](qint64 s) { seconds << s; };
        PlayerViewState &state = playing(f);
        for (double p : {0.2, 0.9, 1.1, 1.7, 2.0, 2.5})
            setPosition(f, p);
        QCOMPARE(seconds, (QList<qint64>{1, 2}));
        QVERIFY(state.progress().positionSeen());
        QCOMPARE(state.progress().lastNonZeroPosition(), 2000ms);
        state.progress().resetTimeline();
        setPosition(f, 2.6);
        QCOMPARE(seconds, (QList<qint64>{1, 2, 2}));
    }

    // The total time shows the moment it is known, not with the next
    // throttled position.
    void durationShowsAtOnce()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        setPosition(f, 1.0);
        QCOMPARE(state.notifiers()->position().position, 1s);
        f.player().emitProperty("duration", 1440.0);
        QCOMPARE(state.notifiers()->position().duration, 1440s);
        QVERIFY(f.logLines().contains("duration=1440000ms"));
        // A second position within the 250 ms waits for the trailing publication.
        setPosition(f, 1.1);
        QCOMPARE(state.notifiers()->position().position, 1s);
        f.time.advance(250ms);
        QCOMPARE(state.notifiers()->position().position, 1100ms);
    }

    void videoSizeReachesTheView()
    {
        SessionFixture f;
        QList<QSizeF> sizes;
        f.videoSizeChanged = [&sizes](QSizeF s) { sizes << s; };
        f.start(episode("第1集"));
        const QVariantMap params{{"w", 1920}, {"h", 1080}, {"dw", 1920}, {"dh", 1080}, {"pixelformat", "yuv420p"}};
        f.player().emitProperty("video-params", params);
        f.player().emitProperty("video-params", params);
        QCOMPARE(sizes, QList<QSizeF>{QSizeF(1920, 1080)});
        QVERIFY(f.logLines().contains("videoParams 1920x1080 display=1920x1080 pix=yuv420p hw=null"));
    }
};

QTEST_GUILESS_MAIN(TestPlaybackProgress)
#include "tst_playback_progress.moc"
