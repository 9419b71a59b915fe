// The twelve event streams as the session sees them, driven by a fake player.
#include "AwaitTask.h"
#include "FakeMediaPlayer.h"
#include "PlayerStreams.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::media;
using tavik::test::FakeMediaPlayer;

namespace {
// Writes all streams into one list, so a case checks the order across streams and not just the
// values. The handlers capture this, so a Recorder must not be moved or copied once it is
// attached.
struct Recorder {
    QStringList events;
    std::vector<StreamSubscription> subs;

    // arg() writes a bool as 1 or 0 and drops the trailing zeros of a double, so true reads
    // "playing=1" and 80.0 reads "volume=80". Times are written as whole microseconds.
    void attach(FakeMediaPlayer &player, QObject *context)
    {
        PlayerStreamHandlers h;
        h.playing = [this](bool v) { events << QString("playing=%1").arg(v); };
        h.buffering = [this](bool v) { events << QString("buffering=%1").arg(v); };
        h.completed = [this](bool v) { events << QString("completed=%1").arg(v); };
        h.position = [this](std::chrono::microseconds v) { events << QString("position=%1").arg(v.count()); };
        h.duration = [this](std::chrono::microseconds v) { events << QString("duration=%1").arg(v.count()); };
        h.buffered = [this](std::chrono::microseconds v) { events << QString("buffered=%1").arg(v.count()); };
        h.volume = [this](double v) { events << QString("volume=%1").arg(v); };
        h.rate = [this](double v) { events << QString("rate=%1").arg(v); };
        h.tracks = [this](const TrackList &t) { events << QString("tracks video=%1").arg(t.video.size()); };
        // A width or height that is not known is written as 0.
        h.videoParams = [this](const VideoParams &p) { events << QString("videoParams %1x%2").arg(p.width.value_or(0)).arg(p.height.value_or(0)); };
        h.error = [this](const QString &t) { events << "error " + t; };
        h.log = [this](const LogMessage &m) { events << QString("log %1/%2 %3").arg(m.prefix, m.level, m.text); };
        subs = player.streams().subscribe(context, h);
    }
};
} // namespace

class TestPlayerStreams : public QObject {
    Q_OBJECT
private slots:
    void subscribesTwelveStreamsAndCancels()
    {
        FakeMediaPlayer player;
        QObject context;
        Recorder r;
        r.attach(player, &context);
        // One subscription for each handler set in attach(); a new stream has to be added in both
        // places.
        QCOMPARE(r.subs.size(), size_t(12));
        for (auto &s : r.subs)
            s.cancel();
        // Either of these would leave a trace if a subscription were still alive: a position from
        // the first, an error and a log line from the second.
        player.emitProperty("time-pos", 1.5);
        player.emitLog("cplayer", "error", "boom");
        QVERIFY(r.events.isEmpty());
    }

    // The rows spell out the rule. From "ffmpeg" an error counts if its text starts with "tcp:"
    // after leading blanks; from file, vd, ad, cplayer and stream the error level is enough. The
    // prefix must match whole, so "ffmpeg/demuxer" does not count, and so must the level, so
    // "fatal" does not either.
    void errorStream_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isError");
        QTest::newRow("ffmpeg tcp error") << "ffmpeg" << "error" << "tcp: Connection to tcp://127.0.0.1:9 failed: Connection refused" << true;
        QTest::newRow("ffmpeg tcp warning") << "ffmpeg" << "warn" << "tcp: slow" << false;
        QTest::newRow("ffmpeg other error") << "ffmpeg" << "error" << "http: HTTP error 403 Forbidden" << false;
        // The blanks at both ends must be gone on both streams: "   tcp: reset  " arrives as "tcp:
        // reset".
        QTest::newRow("ffmpeg tcp after blanks") << "ffmpeg" << "error" << "   tcp: reset  " << true;
        QTest::newRow("file") << "file" << "error" << "Cannot open file" << true;
        QTest::newRow("vd") << "vd" << "error" << "decoder failed" << true;
        QTest::newRow("ad") << "ad" << "error" << "audio decoder failed" << true;
        QTest::newRow("cplayer") << "cplayer" << "error" << "Failed to recognize file format." << true;
        // An error for the session's audio recovery, which never shows it as a playback failure.
        QTest::newRow("no audio device") << "cplayer" << "error" << "Could not open/initialize audio device -> no sound." << true;
        QTest::newRow("stream") << "stream" << "error" << "Failed to open http://h/x" << true;
        QTest::newRow("stream warning") << "stream" << "warn" << "Failed to open" << false;
        QTest::newRow("vo error") << "vo/gpu" << "error" << "render failed" << false;
        QTest::newRow("fatal cplayer") << "cplayer" << "fatal" << "gone" << false;
        QTest::newRow("ffmpeg/demuxer tcp") << "ffmpeg/demuxer" << "error" << "tcp: x" << false;
    }
    void errorStream()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, level);
        QFETCH(QString, text);
        QFETCH(bool, isError);
        FakeMediaPlayer player;
        QObject context;
        Recorder r;
        r.attach(player, &context);
        player.emitLog(prefix, level, text);
        const QString logLine = QString("log %1/%2 %3").arg(prefix, level, text.trimmed());
        QStringList expected;
        if (isError)
            expected << "error " + text.trimmed();
        // The log line comes for every row, and after the error line where there is one.
        expected << logLine;
        QCOMPARE(r.events, expected);
    }

    // Takes one player through a whole session. The list is emptied after each step, so each check
    // sees the events of that step alone, and a state that has not changed must not be sent again.
    void fileLifecycleFlags()
    {
        FakeMediaPlayer player;
        QObject context;
        Recorder r;
        r.attach(player, &context);
        // Creation reports a paused idle core: nothing looks playing or buffering.
        player.emitProperty("pause", true);
        player.emitProperty("core-idle", true);
        // Two property reports give one event. playing was not true before, so no "playing=0" is
        // sent for the pause.
        QCOMPARE(r.events, QStringList{"buffering=0"});
        r.events.clear();

        auto open = player.open("http://127.0.0.1/a.mp4", {}, true);
        player.emitEvent(PlayerEventKind::StartFile);
        player.emitProperty("pause", false);
        // The core is still idle from the step before while the player is now meant to run, and
        // that counts as buffering.
        QCOMPARE(r.events, (QStringList{"playing=1", "buffering=1"}));
        r.events.clear();

        player.emitProperty("core-idle", false);
        QCOMPARE(r.events, QStringList{"buffering=0"});
        r.events.clear();

        // The cache runs dry.
        player.emitProperty("paused-for-cache", true);
        player.emitProperty("core-idle", true);
        player.emitProperty("paused-for-cache", false);
        player.emitProperty("core-idle", false);
        // Four property changes give two events: the two signals overlap, and the stream must not
        // flicker between them.
        QCOMPARE(r.events, (QStringList{"buffering=1", "buffering=0"}));
        r.events.clear();

        // A pause makes the core idle, which is not buffering.
        player.emitProperty("pause", true);
        player.emitProperty("core-idle", true);
        QCOMPARE(r.events, QStringList{"playing=0"});
        r.events.clear();

        // Playing again, then the end of the file with keep-open.
        player.emitProperty("pause", false);
        player.emitProperty("core-idle", false);
        r.events.clear();
        player.emitProperty("pause", true);
        player.emitProperty("core-idle", true);
        player.emitProperty("eof-reached", true);
        // keep-open pauses the player at the end, so "playing=0" comes first and completion
        // follows from eof-reached. The idle core must not show as buffering here.
        QCOMPARE(r.events, (QStringList{"playing=0", "completed=1"}));
        r.events.clear();

        // A seek back from the end clears completion.
        player.emitProperty("eof-reached", false);
        // playing does not come back by itself: the player is still paused.
        QCOMPARE(r.events, QStringList{"completed=0"});
        r.events.clear();

        // Another file: the old one ends, the new one starts.
        player.emitEvent(PlayerEventKind::EndFile, "stop");
        player.emitEvent(PlayerEventKind::StartFile);
        // A file ended with "stop" does not count as completed. playing turns true at the new
        // start although the last pause report was true, since the open had asked for play.
        QCOMPARE(r.events, (QStringList{"playing=1", "buffering=1"}));
    }

    // playing needs both a request to play and an unpaused player. Here the file is opened with
    // play off, so an unpause by itself must not show.
    void playingWaitsForAPlayRequest()
    {
        FakeMediaPlayer player;
        QObject context;
        Recorder r;
        r.attach(player, &context);
        player.emitProperty("pause", true);
        player.emitProperty("core-idle", true);
        r.events.clear();
        auto open = player.open("http://127.0.0.1/a.mp4", {}, false);
        player.emitEvent(PlayerEventKind::StartFile);
        // The start of a file counts as buffering even when it was opened paused.
        QCOMPARE(r.events, QStringList{"buffering=1"});
        r.events.clear();
        // A paused open that finished loading is not buffering.
        player.emitEvent(PlayerEventKind::PlaybackRestart);
        QCOMPARE(r.events, QStringList{"buffering=0"});
        r.events.clear();
        player.emitProperty("pause", false); // not asked for: playing is not published
        player.emitProperty("pause", true);
        // The events are joined and searched, so that neither "playing=1" nor "playing=0" can slip
        // by. Other events are allowed here.
        QVERIFY(!r.events.join(',').contains("playing"));
        r.events.clear();
        auto play = player.play();
        player.emitProperty("pause", false);
        // Looks at the first event alone; what may follow it is not part of this case.
        QCOMPARE(r.events.first(), QStringLiteral("playing=1"));
    }

    // libmpv reports seconds and the streams carry microseconds: 12.25 becomes 12250000 and 1440.0
    // becomes 1440000000.
    void valueStreams()
    {
        FakeMediaPlayer player;
        QObject context;
        Recorder r;
        r.attach(player, &context);
        player.emitProperty("time-pos", 12.25);
        player.emitProperty("time-pos", QVariant()); // unavailable: nothing
        player.emitProperty("duration", 1440.0);
        player.emitProperty("demuxer-cache-time", 30.5);
        // The player's own default (reported before the first set is answered) is not the viewer's.
        test::awaitTask(player.setVolume(80.0));
        player.emitProperty("volume", 80.0);
        player.emitProperty("video-params", QVariantMap{{"w", 1920}, {"h", 1080}, {"dw", 1920}, {"dh", 1080}, {"pixelformat", "yuv420p"}});
        // Of the two tracks one is video, hence "tracks video=1"; the audio track must not be
        // counted there.
        player.emitProperty("track-list", QVariantList{QVariantMap{{"type", "video"}, {"id", 1}, {"codec", "h264"}, {"demux-w", 320}},
                                                      QVariantMap{{"type", "audio"}, {"id", 1}}});
        QCOMPARE(r.events, (QStringList{"position=12250000", "duration=1440000000", "buffered=30500000", "volume=80",
                                        "videoParams 1920x1080", "tracks video=1"}));
    }

    // What the file being replaced still says after an open belongs to the
    // open before: only the new file's start and what follows reach the
    // streams (the log goes on throughout).
    void oldFileAfterAnOpen_data()
    {
        QTest::addColumn<bool>("startBeforeReply");
        QTest::newRow("old file replays before the new start") << false;
        QTest::newRow("an earlier open's start arrives before the loadfile reply") << true;
    }

    // First brings a file to 47 s and playing, then opens another while the replies are held, so
    // that late reports of the old file fall between the open and the new start.
    void oldFileAfterAnOpen()
    {
        QFETCH(bool, startBeforeReply);
        FakeMediaPlayer player;
        QObject context;
        Recorder r;
        r.attach(player, &context);
        player.emitEvent(PlayerEventKind::StartFile);
        auto first = player.play();
        player.emitProperty("pause", false);
        player.emitProperty("core-idle", false);
        player.emitProperty("time-pos", 47.0);
        // Lets anything still queued from the first file arrive before the list is emptied.
        QCoreApplication::processEvents();
        r.events.clear();

        player.setReplaysOldFile(true);
        // With the loadfile reply held back, the player cannot yet tell which start belongs to the
        // new file.
        player.holdReplies(true);
        auto open = player.open("https://cdn.example.test/ep4.m3u8", {}, true);
        // This start belongs to an earlier open. Taking it for the new file's would let 47.5 s and
        // the end of file through.
        if (startBeforeReply)
            player.emitEvent(PlayerEventKind::StartFile);
        player.emitProperty("time-pos", 47.5);
        player.emitProperty("eof-reached", true);
        // Would reach the error stream at any other time. Between the open and the new start it
        // may appear in the log alone.
        player.emitLog("ffmpeg", "error", "tcp: Connection reset by peer");
        player.releaseReplies();
        // "buffering=1" marks the start of the new file; a position sent before it would be
        // dropped with the old ones.
        QTRY_VERIFY(r.events.contains("buffering=1"));
        player.emitProperty("time-pos", 0.5);

        QStringList delivered;
        for (const QString &e : std::as_const(r.events)) {
            if (!e.startsWith("log "))
                delivered << e;
        }
        // No "position=47500000", no "completed=1" and no error line. "playing=1" is missing too,
        // because the player was already playing and the state did not change.
        QCOMPARE(delivered, (QStringList{"buffering=1", "position=500000"}));
        // This line is not emitted in this case, so it comes from the fake's replay of the old
        // file. It shows that the replay took place and that the log stayed open during it.
        QVERIFY(r.events.contains("log stream/error Failed to read old segment"));
    }

    void newPlayerReportsItsOwnDefaultVolume()
    {
        FakeMediaPlayer player;
        QObject context;
        Recorder r;
        r.attach(player, &context);
        QCoreApplication::processEvents();
        test::awaitTask(player.setVolume(75.0));
        player.emitProperty("volume", 75.0);
        // The list is not emptied after attach(), so a default volume published before the set
        // would show up here as well.
        QCOMPARE(r.events, (QStringList{"volume=75"}));
    }

    void rateIsTheLastSpeedSet()
    {
        FakeMediaPlayer player;
        QObject context;
        Recorder r;
        r.attach(player, &context);
        // Holds the reply, so the rate can be checked while the set is still under way.
        player.holdReplies(true);
        auto set = player.setSpeed(1.5);
        // Published before libmpv has it.
        QCOMPARE(r.events, QStringList{"rate=1.5"});
        QCOMPARE(player.calls(), QStringList{"set speed=1.5"});
        player.releaseReplies();
        test::awaitTask(std::move(set));
        player.emitProperty("speed", 2.0); // libmpv's own value is not the stream
        QCOMPARE(r.events, QStringList{"rate=1.5"});
        // Zero and negative speeds are refused with an error and publish nothing, so the rate
        // stays at 1.5.
        QVERIFY_THROWS_EXCEPTION(AppError, test::awaitTask(player.setSpeed(0)));
        QVERIFY_THROWS_EXCEPTION(AppError, test::awaitTask(player.setSpeed(-1)));
        QCOMPARE(r.events, QStringList{"rate=1.5"});
        QCOMPARE(player.streams().rate(), 1.5);

        // A speed libmpv refuses does not stay published.
        player.failOn(QStringLiteral("speed"), AppError(QStringLiteral("设置失败"), QStringLiteral("refused")));
        QVERIFY_THROWS_EXCEPTION(AppError, test::awaitTask(player.setSpeed(2)));
        // The new rate is published at once and taken back when the set fails: 1.5 from before,
        // then 2, then 1.5 again. A subscriber must be ready for that short-lived value.
        QCOMPARE(r.events, (QStringList{"rate=1.5", "rate=2", "rate=1.5"}));
        QCOMPARE(player.streams().rate(), 1.5);
    }
};

// The player is a fake and opens no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestPlayerStreams)
#include "tst_player_streams.moc"
