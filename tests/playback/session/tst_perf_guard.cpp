// The performance guard on the fake player and virtual time: strikes, the
// steps it takes, the intervals it then leaves alone, the episode's memory
// and the user interface's frame window.
#include "PlayingSession.h"

#include "log/FrameTimingSource.h"
#include "playback/session/PerfGuard.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// One 5 s interval in which the decoder dropped `dropped` more frames.
struct Counters {
    SessionFixture &f;
    qint64 decoder = 0;
    void interval(qint64 dropped)
    {
        decoder += dropped;
        f.player().setPropertyValue(QStringLiteral("decoder-frame-drop-count"), QString::number(decoder));
        f.time.advance(5s);
    }
};

void setClean(FakeMediaPlayer &player)
{
    player.setPropertyValue(QStringLiteral("frame-drop-count"), QStringLiteral("0"));
    player.setPropertyValue(QStringLiteral("decoder-frame-drop-count"), QStringLiteral("0"));
    player.setPropertyValue(QStringLiteral("container-fps"), QStringLiteral("30"));
    player.setPropertyValue(QStringLiteral("mistimed-frame-count"), QStringLiteral("0"));
    player.setPropertyValue(QStringLiteral("vo-delayed-frame-count"), QStringLiteral("0"));
}

} // namespace

class TestPerfGuard : public QObject {
    Q_OBJECT
private slots:
    void stepsDownOnceAfterTwoStrikesAndRestoresAtTheNextEpisode_data()
    {
        QTest::addColumn<bool>("byHand");
        QTest::newRow("guard's own change undone") << false;
        QTest::newRow("viewer switched danmaku by hand") << true;
    }
    void stepsDownOnceAfterTwoStrikesAndRestoresAtTheNextEpisode()
    {
        QFETCH(bool, byHand);
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        setPlaying(state, QStringLiteral("1080P"), 1920, 1080);
        setClean(f.player());
        PerfGuard &guard = state.perfGuardControl();
        Counters counters{f};

        // The probe start takes the baselines at once.
        guard.startPerfProbe(QStringLiteral("open"));
        QCOMPARE(state.perfGuard().perfCounterBaselines, (std::array<qint64, 4>{0, 0, 0, 0}));
        // A janky user interface is reported with the next tick.
        for (int i = 0; i < 5; ++i)
            FrameTimingSource::instance().report({0, 20'000, 20'000, 40'000});
        counters.interval(13);
        QVERIFY(f.waitForLog("PERF_GUARD_UI_SEVERE frames=5 jank16=5 jank33=5 worstBuild=20.0ms worstRaster=20.0ms"));
        QVERIFY(f.waitForLog("PERF_GUARD_STRIKE streak=1/2 vo=+0 decoder=+13 mistimed=+0 delayed=+0 containerFps=30.0 "
                             "ui[frames=5 jank16=5 jank33=5 worstBuild=20.0ms worstRaster=20.0ms]"));
        // A clean interval between two strikes: nothing happens.
        counters.interval(11);
        QCOMPARE(f.logLinesStartingWith("PERF_GUARD_STRIKE").size(), 1);
        counters.interval(13);
        counters.interval(13);
        QVERIFY(f.waitForLog("PERF_GUARD_ACTION action=danmaku-fps-cap vo=+0 decoder=+13 quality=1080P "
                             "applied=danmaku-fps-cap"));
        QVERIFY(f.waitForLog("ui 检测到持续掉帧，已临时限制弹幕 30FPS"));
        QCOMPARE(state.perfGuard().perfFpsCap, std::optional<int>(30));

        // The next two intervals are not judged, then two strikes again.
        counters.interval(50);
        counters.interval(50);
        QCOMPARE(f.logLinesStartingWith("PERF_GUARD_STRIKE").size(), 3);
        counters.interval(13);
        counters.interval(13);
        QVERIFY(f.waitForLog("PERF_GUARD_ACTION action=danmaku-off vo=+0 decoder=+13 quality=1080P "
                             "applied=danmaku-fps-cap,danmaku-off"));
        QVERIFY(!state.notifiers()->uiState().danmakuEnabled);

        // No lower step for 1080p with bullet comments off: the guard stops.
        for (int i = 0; i < 4; ++i)
            counters.interval(13);
        QVERIFY(f.waitForLog("PERF_GUARD_EXHAUSTED vo=+0 decoder=+13"));
        QVERIFY(!state.perfGuard().perfTickTimer.isActive());
        QCOMPARE(FrameTimingSource::instance().listenerCount(), 0);

        if (byHand) {
            guard.viewerToggledDanmaku();
            state.updatePlayerUiState({.danmakuEnabled = false});
        }
        // The next episode: a new probe restores what the guard changed.
        state.sharedContext()->config.request = episode(QStringLiteral("第2集"));
        state.sharedContext()->openKey = QStringLiteral("v42|line1|第2集");
        guard.startPerfProbe(QStringLiteral("open"));
        QCOMPARE(state.notifiers()->uiState().danmakuEnabled, !byHand);
        QCOMPARE(state.perfGuard().perfFpsCap, std::nullopt);
        QVERIFY(state.perfGuard().perfActionsTaken.isEmpty());
        QVERIFY(state.perfGuard().perfTickTimer.isActive());
        guard.stopPerfGuard();
    }

    void pausingForgetsTheBaselines()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        setPlaying(state, QStringLiteral("1080P"), 1920, 1080);
        setClean(f.player());
        Counters counters{f};
        state.perfGuardControl().startPerfProbe(QStringLiteral("open"));
        counters.interval(13);
        QVERIFY(f.waitForLog("PERF_GUARD_STRIKE streak=1/2"));
        state.updatePlaybackFlags(false);
        counters.interval(13);
        QCOMPARE(state.perfGuard().perfStrikeStreak, 0);
        QCOMPARE(state.perfGuard().perfCounterBaselines, (std::array<qint64, 4>{-1, -1, -1, -1}));
        state.updatePlaybackFlags(true);
        // The first playing tick only takes baselines again.
        counters.interval(13);
        counters.interval(13);
        QCOMPARE(f.logLinesStartingWith("PERF_GUARD_STRIKE").size(), 2);
        QVERIFY(f.logLinesStartingWith("PERF_GUARD_ACTION").isEmpty());
    }

    void uhdStepsDownAfterTheDanmakuSteps()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        setPlaying(state, QStringLiteral("4K"), 3840, 2160,
                   {QStringLiteral("4K"), QStringLiteral("720P"), QStringLiteral("1080P 高码率")});
        state.perfGuard().perfActionsTaken = {QStringLiteral("danmaku-fps-cap"), QStringLiteral("danmaku-off")};
        // A new probe of the same episode keeps what was tried.
        state.perfGuard().perfKey = QStringLiteral("v42|line1|第1集");
        setClean(f.player());
        Counters counters{f};
        state.perfGuardControl().startPerfProbe(QStringLiteral("open"));
        counters.interval(13);
        counters.interval(13);
        QVERIFY(f.waitForLog("PERF_GUARD_ACTION action=quality-down vo=+0 decoder=+13 quality=4K"));
        QVERIFY(f.waitForLog("PERF_GUARD_QUALITY_DOWN from=4K to=1080P 高码率"));
        QVERIFY(f.waitForLog("ui 持续掉帧，正在自动切换 1080P 高码率..."));
    }
};

QTEST_MAIN(TestPerfGuard)
#include "tst_perf_guard.moc"
