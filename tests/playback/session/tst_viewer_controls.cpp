// The viewer's side of the session: the controls' automatic hide, pointer
// activity, play/pause, the next episode, the resume prompt and a page
// covered by another.
#include "SessionTestSupport.h"

#include "AwaitTask.h"
#include "playback/media/PlayerStreams.h"
#include "playback/ui/NativeCursor.h"
#include "playback/ui/PlayerUiPublisher.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// The player's own events for a playing video.
void playing(SessionFixture &f)
{
    // The play request comes first and the three player events follow it. The controls and
    // play/pause read flags that these events feed, so asking the player to play would not be
    // enough by itself for a test that needs a playing session.
    awaitTask(f.player().play());
    f.player().emitProperty("core-idle", false);
    f.player().emitProperty("paused-for-cache", false);
    f.player().emitProperty("pause", false);
}

bool controlsVisible(PlayerViewState &state) { return state.notifiers()->controlsVisible(); }

// Every unpause any player of the session was asked for, in order.
QStringList unpauses(SessionFixture &f)
{
    // Goes over the players held by the factory and not just f.player(), so an unpause sent to
    // another player of the session is counted too. The result is grouped by player: with two of
    // them, the first one's unpauses come before the second's.
    QStringList all;
    for (const auto &player : f.factory->players())
        all << player->callsStartingWith(QStringLiteral("set pause=no"));
    return all;
}

// Sets the starting point for unpauses(): what the players were asked before this call no longer
// counts. The player log is not touched, so lines counted by runUntilLog stay there.
void clearAllCalls(SessionFixture &f)
{
    for (const auto &player : f.factory->players())
        player->clearCalls();
}

// Runs the session until the player log says `line` `count` times in all,
// answering every resolution of the play sources and letting the session's
// timers run meanwhile.
bool runUntilLog(SessionFixture &f, const QString &line, int count = 1)
{
    // The condition does the driving. Each poll lets a waiting resolution go and moves the
    // session's clock by 100 ms, while the event loop runs between polls. The 10000 limit is real
    // time, so the session's clock can get far ahead of it. Because `count` covers the whole log,
    // a second "open ok" has to be asked for with 2; with 1 the line of the first open would end
    // the wait at once.
    return QTest::qWaitFor(
        [&] {
            if (f.sources->waiting())
                f.sources->release();
            f.time.advance(100ms);
            return f.logLinesStartingWith(line).size() >= count;
        },
        10000);
}

} // namespace

// Each test, and each row of a data-driven test, builds its own SessionFixture, so players, log
// and clock start afresh. Time passes for the session's timers through f.time.advance(), which is
// why delays can be checked to the millisecond.
class TestViewerControls : public QObject {
    Q_OBJECT
private slots:
    void controlsHideOnlyWhilePlaying_data()
    {
        // Against the "playing" row, each other row changes one condition and expects the controls
        // to stay, so a failing row names the condition that no longer holds the hide back.
        QTest::addColumn<bool>("play");
        QTest::addColumn<bool>("buffering");
        QTest::addColumn<bool>("popover");
        QTest::addColumn<bool>("inputFocused");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("playing") << true << false << false << false << true;
        QTest::newRow("paused") << false << false << false << false << false;
        QTest::newRow("buffering") << true << true << false << false << false;
        QTest::newRow("popover open") << true << false << true << false << false;
        QTest::newRow("danmaku input focused") << true << false << false << true << false;
    }
    void controlsHideOnlyWhilePlaying()
    {
        QFETCH(bool, play);
        QFETCH(bool, buffering);
        QFETCH(bool, popover);
        QFETCH(bool, inputFocused);
        QFETCH(bool, hidden);
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        ViewerControls &controls = *state.controls();
        if (play)
            playing(f);
        else
            state.updatePlaybackFlags(false, false, false);
        // Has to come after playing(), which reports paused-for-cache as false and would undo the
        // buffering.
        if (buffering)
            f.player().emitProperty("paused-for-cache", true);
        // Popover and input focus are set before showControls(), so they are already in force when
        // the countdown could begin.
        controls.setControlsPopoverOpen(popover);
        controls.setDanmakuInputFocused(inputFocused);
        controls.showControls();

        // The delay is 2500 ms, checked on both sides: still up at 2499 ms, and one millisecond
        // later gone or kept as the row says.
        f.time.advance(2499ms);
        QVERIFY(controlsVisible(state));
        f.time.advance(1ms);
        QCOMPARE(controlsVisible(state), !hidden);
    }

    // A hide that was armed does not fire once playback paused meanwhile.
    void pausingKeepsTheControls()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        playing(f);
        state.controls()->showControls();
        // The pause comes 1000 ms into the 2500 ms countdown. The next 5000 ms go well past the
        // moment the armed hide was due.
        f.time.advance(1000ms);
        f.player().emitProperty("pause", true);
        f.time.advance(5000ms);
        QVERIFY(controlsVisible(state));
    }

    // The countdown neither runs while the popover is open nor hides the controls the moment it
    // closes. It starts in full at the close: up after 2400 ms, gone at 2500 ms, although 10 s had
    // already passed with the popover open.
    void closingThePopoverRestartsTheCountdown()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        playing(f);
        ViewerControls &controls = *state.controls();
        controls.setControlsPopoverOpen(true);
        f.time.advance(10s);
        QVERIFY(controlsVisible(state));
        controls.setControlsPopoverOpen(false);
        f.time.advance(2400ms);
        QVERIFY(controlsVisible(state));
        f.time.advance(100ms);
        QVERIFY(!controlsVisible(state));
    }

    // Hidden: any pointer event shows them at once (and the cursor); shown:
    // moves under 2 px are not activity, and activity restarts the hide at
    // most every 120 ms.
    void pointerActivity()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        playing(f);
        ViewerControls &controls = *state.controls();
        // The pointer is put inside the page first; the cursor checks below depend on that, since
        // leaving the page brings the cursor back.
        controls.setPointerInside(true);
        controls.handlePointerActivity({100, 100});
        f.time.advance(2500ms);
        QVERIFY(!controlsVisible(state));
        QVERIFY(state.flags()->cursor().hidden());

        // A move of 1 px is below the 2 px limit, yet it counts here because the controls are
        // hidden. The limit applies only while they are shown.
        controls.handlePointerActivity({101, 100});
        QVERIFY(controlsVisible(state));
        QVERIFY(!state.flags()->cursor().hidden());

        // Shown: a 1 px move every 50 ms is no activity; the hide goes on.
        f.time.advance(1000ms);
        // The pointer swings between x = 101 and x = 102, so no step reaches 2 px. The time since
        // the controls showed adds up to 1000 + 20 × 50 + 500 = 2500 ms. Had a single one of these
        // moves restarted the countdown, the controls would still be up at the check below.
        for (int i = 0; i < 20; ++i) {
            controls.handlePointerActivity({101.0 + (i % 2), 100});
            f.time.advance(50ms);
        }
        f.time.advance(500ms);
        QVERIFY(!controlsVisible(state));

        // Real moves every 50 ms restart the countdown, at most every 120 ms.
        controls.handlePointerActivity({200, 200});
        QVERIFY(controlsVisible(state));
        // Forty moves of 10 px take 2000 ms. With restarts at least 120 ms apart and moves every
        // 50 ms, about every third move restarts the countdown, so the last restart lies close to
        // the end of the loop.
        for (int i = 1; i <= 40; ++i) {
            f.time.advance(50ms);
            controls.handlePointerActivity({200.0 + 10 * i, 200});
        }
        QVERIFY(controlsVisible(state));
        // Without restarts the controls would go 500 ms into this wait, 2500 ms after they showed.
        // Still up after 2400 ms means the last restart was less than 100 ms before the loop
        // ended; gone after 2600 ms means the countdown did run on from there.
        f.time.advance(2400ms);
        QVERIFY(controlsVisible(state));
        f.time.advance(200ms);
        QVERIFY(!controlsVisible(state));

        // The controls are already hidden here and stay out of it: leaving the page is enough to
        // give the cursor back.
        controls.setPointerInside(false);
        QVERIFY(!state.flags()->cursor().hidden());
    }

    // The button's direction comes from the playing flag and not from the last command. Before any
    // player event the session counts as not playing, so the first press unpauses; once playing()
    // has reported playback, the next press pauses. Calls are cleared before each press so that
    // the comparison sees that press alone.
    void togglePlayPauseFollowsThePlayingFlag()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        f.player().clearCalls();
        awaitTask(state.controls()->togglePlayPause());
        QCOMPARE(f.player().calls(), QStringList{"set pause=no"});
        playing(f);
        f.player().clearCalls();
        awaitTask(state.controls()->togglePlayPause());
        QCOMPARE(f.player().calls(), QStringList{"set pause=yes"});
    }

    // Whether there is a next episode depends on the nextPart callback in the configuration.
    // Without it the request ends in a toast and a log line; with it the callback runs once for
    // one request.
    void nextEpisodeOrItsToast()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        state.controls()->requestNextEpisode();
        QCOMPARE(state.notifiers()->toast().message, QStringLiteral("没有下一集"));
        QVERIFY(f.logLines().contains(QStringLiteral("ui 没有下一集")));

        int asked = 0;
        // The configuration is copied, changed and handed back through updateConfiguration(), so
        // the other settings of the running session keep their values.
        PlayerViewConfig config = state.configuration();
        config.nextPart = [&asked] { ++asked; };
        state.updateConfiguration(config);
        QVERIFY(state.controls()->hasNextEpisode());
        state.controls()->requestNextEpisode();
        QCOMPARE(asked, 1);
    }

    // A request from 4 s offers nothing; from 5 s the prompt shows 00:05 for
    // 5 s, and 续播 jumps there.
    void resumePrompt_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("offered");
        QTest::newRow("4 s") << 4 << false;
        QTest::newRow("5 s") << 5 << true;
    }
    void resumePrompt()
    {
        QFETCH(int, start);
        QFETCH(bool, offered);
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集", start));
        PlayerUiPublisher &ui = *state.sharedContext()->ui;
        // Sets the second the offer is about. showResumePrompt() then decides by it: 4 shows
        // nothing, 5 shows the prompt.
        ui.resetResumeOffer(start);
        state.showResumePrompt();
        QCOMPARE(state.notifiers()->toast().resumePromptVisible, offered);
        if (!offered)
            return;
        QCOMPARE(state.notifiers()->toast().resumeSeconds, 5);
        // The prompt lives for 5 s, checked on both sides of the limit: there at 4999 ms, gone at
        // 5000 ms.
        f.time.advance(4999ms);
        QVERIFY(state.notifiers()->toast().resumePromptVisible);
        f.time.advance(1ms);
        QVERIFY(!state.notifiers()->toast().resumePromptVisible);

        // Offered again (a new source) and taken.
        ui.resetResumeOffer(start);
        state.showResumePrompt();
        // Cleared so that the single seek counted below can only come from taking the prompt.
        f.player().clearCalls();
        awaitTask(state.controls()->resumeFromPrompt());
        QVERIFY(!state.notifiers()->toast().resumePromptVisible);
        QCOMPARE(state.notifiers()->toast().message, QStringLiteral("已跳转到 00:05"));
        QCOMPARE(f.player().callsStartingWith(QStringLiteral("command seek 5")).size(), 1);
        QVERIFY(f.logLines().contains(QStringLiteral("RESUME_CLICK seconds=5")));
    }

    void decodeGuideCloses()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        // Both fields are set in one update, because a guide that was never visible would make the
        // check after closing it pass for nothing.
        state.updatePlayerUiState({.decodeGuideAvailable = true, .decodeGuideVisible = true});
        state.controls()->closeDecodeGuide();
        QVERIFY(!state.notifiers()->uiState().decodeGuideVisible);
        QVERIFY(f.logLines().contains(QStringLiteral("DECODE_SETTINGS_GUIDE_TOAST_DISMISSED")));
    }

    void firstFrameTimeoutIsLogged()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        // The stream has sent its picture's parameters, yet no frame showed.
        f.player().emitProperty("video-params", QVariantMap{{"w", 1280}, {"h", 720}, {"pixelformat", "yuv420p"}});
        // The view's timeout reaches the session's video-output fallback.
        state.onFirstFrameTimeout();
        // The error mark is set by the time onFirstFrameTimeout() returns, whereas the log line
        // may take longer and is waited for.
        QVERIFY(state.probe().recentVideoOutputError);
        QVERIFY(f.waitForLog(QStringLiteral("VIDEO_FIRST_FRAME_TIMEOUT texture=")));
    }

    void coveredPagePauses()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        playing(f);
        f.player().clearCalls();
        state.controls()->setCovered(true);
        QTRY_VERIFY(f.player().calls().contains(QStringLiteral("set pause=yes")));
        f.player().clearCalls();
        // Uncovering sends the player nothing. The page stays paused until the viewer asks for
        // playback.
        state.controls()->setCovered(false);
        QVERIFY(f.player().calls().isEmpty());
    }

    // Covered while something on its way would start playback (the first
    // open's "video.play" held, its loadfile not yet answered, the next
    // episode, an open-failure retry, a quality switch, the viewer's play):
    // when that finishes, the covered player stays paused. Back on top, the
    // page is as it was left: paused, its controls up, and it plays again
    // at the viewer's word.
    void coveredPageNeverPlays_data()
    {
        // The step names are compared as text in the test body. A name matching none of the
        // branches there runs as "play", so a new row needs its own branch.
        QTest::addColumn<QString>("step");
        QTest::newRow("first open resolving") << "resolving";
        QTest::newRow("first open's loadfile on its way") << "loading";
        QTest::newRow("next episode") << "next";
        QTest::newRow("open-failure retry") << "retry";
        QTest::newRow("quality switch") << "quality";
        QTest::newRow("viewer's play") << "play";
    }
    void coveredPageNeverPlays()
    {
        QFETCH(QString, step);
        SessionFixture f;
        // With a real opening the session asks the play sources and the fake holds the answer.
        // Waiting for that below gives every row the same start: the first open is under way and
        // not finished.
        f.realOpening = true;
        PlayerViewState &state = f.start(episode("第1集"));
        ViewerControls &controls = *state.controls();
        QVERIFY(QTest::qWaitFor([&] { return f.sources->waiting(); }, 10000));
        if (step == QStringLiteral("resolving")) {
            // Covered before the sources have answered; runUntilLog then lets them answer. No
            // calls are cleared in this row, so an unpause sent at any time since the start would
            // be found.
            controls.setCovered(true);
            QVERIFY(runUntilLog(f, QStringLiteral("open ok")));
        } else if (step == QStringLiteral("loading")) {
            // The hold has to be in place before the sources are released, or loadfile could be
            // answered before the page is covered. A held reply shows that the command has gone
            // out and its answer is still due.
            f.player().holdOn(QStringLiteral("loadfile"));
            f.sources->release();
            QVERIFY(QTest::qWaitFor([&] { return f.player().heldReplies() > 0; }, 10000));
            clearAllCalls(f);
            controls.setCovered(true);
            f.player().releaseReplies();
            QVERIFY(runUntilLog(f, QStringLiteral("open ok")));
        } else {
            QVERIFY(runUntilLog(f, QStringLiteral("open ok")));
            // The file started, and it plays.
            QTRY_VERIFY(!f.player().streams().awaitingFile());
            playing(f);
            QVERIFY(state.notifiers()->flags().playing);
            // Hidden on purpose: the check after uncovering then proves that the controls were
            // brought back and were not just left over from before.
            state.sharedContext()->ui->setControlsVisible(false);
            // Drops what the open and playing() asked of the players, so that the pause below is
            // the only call and later unpauses belong to the covered page.
            clearAllCalls(f);
            controls.setCovered(true);
            QCOMPARE(f.player().calls(), QStringList{"set pause=yes"});
            // libmpv's answer to the pause.
            f.player().emitProperty("pause", true);
            if (step == QStringLiteral("next")) {
                f.switchTo(episode("第2集"));
                // Waits for two lines, since the first open has already written one.
                QVERIFY(runUntilLog(f, QStringLiteral("open ok"), 2));
            } else if (step == QStringLiteral("retry")) {
                // An error from the player's stream log is what starts the open-failure retry, so
                // the retry runs by the session's own path.
                f.player().emitLog("stream", "error", "Failed to open https://cdn.example.test/x.m3u8?sign=S.");
                QVERIFY(runUntilLog(f, QStringLiteral("OPEN_FAILURE_RETRY_OK ")));
            } else if (step == QStringLiteral("quality")) {
                QualityOption option;
                option.label = QStringLiteral("720P");
                option.url = QStringLiteral("https://cdn.example.test/720.m3u8?sign=S");
                state.switchQuality(option);
                QVERIFY(runUntilLog(f, QStringLiteral("quality switch ok")));
            } else {
                // Two presses in a row: the first must not leave a state behind that lets the
                // second one through.
                awaitTask(controls.togglePlayPause());
                awaitTask(controls.togglePlayPause());
            }
        }
        QVERIFY2(unpauses(f).isEmpty(), qPrintable(f.player().calls().join(u',')));
        QVERIFY(!state.notifiers()->flags().playing);
        // Gives timers that are still pending their chance. An unpause that was merely delayed
        // would turn up in the second check.
        f.time.advance(10s);
        QVERIFY(unpauses(f).isEmpty());

        controls.setCovered(false);
        QVERIFY(controlsVisible(state));
        QVERIFY(!state.notifiers()->flags().playing);
        // Four times the 2500 ms hide delay. The controls stay up because the session is paused,
        // and uncovering has not armed a hide that ignores this.
        f.time.advance(10s);
        QVERIFY(controlsVisible(state));
        QVERIFY(unpauses(f).isEmpty());
        // One press gives exactly one unpause over the session's players. This shows that the
        // cover blocked playback only while it lasted, and that no blocked request was kept to be
        // sent now as well.
        awaitTask(controls.togglePlayPause());
        QCOMPARE(unpauses(f), QStringList{"set pause=no"});
    }

    // After disposePlayer() the state object still exists and its controls can still be called.
    // The calls are cleared after the teardown, so its own commands do not count; then showing the
    // controls, moving the pointer, pressing play, covering the page and 5 s of timers must leave
    // the player without a command.
    void nothingAfterTearDown()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        playing(f);
        state.disposePlayer();
        f.player().clearCalls();
        state.controls()->showControls();
        state.controls()->handlePointerActivity({5, 5});
        awaitTask(state.controls()->togglePlayPause());
        state.controls()->setCovered(true);
        f.time.advance(5s);
        QVERIFY(f.player().calls().isEmpty());
    }
};

// No window is needed, only an event loop for the waits. The class is declared in this .cpp, so
// its moc output is included below it.
QTEST_GUILESS_MAIN(TestViewerControls)
#include "tst_viewer_controls.moc"
