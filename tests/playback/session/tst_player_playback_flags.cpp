#include "SessionTestSupport.h"

#include "playback/ui/NativeCursor.h"
#include "playback/ui/PlayerUiPublisher.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tavik;
using namespace tavik::test;

namespace {

PlaybackFlags published(PlayerViewState &state) { return state.notifiers()->flags(); }

// Records the native cursor calls as "true"/"false" (visible).
void recordCursor(PlayerViewState &state, QStringList &calls)
{
    state.flags()->cursor().setHandler([&calls](bool visible) { calls << (visible ? "true" : "false"); });
}

// Sets the controls and the pointer, then the flags.
void arrange(PlayerViewState &state, bool controlsVisible, bool pointerIn, bool playing, bool buffering,
             bool completed)
{
    state.setControlsVisible(controlsVisible);
    state.setPointerInPlayer(pointerIn);
    state.updatePlaybackFlags(playing, buffering, completed);
}

} // namespace

class TestPlayerPlaybackFlags : public QObject {
    Q_OBJECT
private slots:
    void refusedWhenThePlayerIsNotActive()
    {
        SessionFixture f;
        PlayerViewState &state = f.create(episode("第1集"));
        QVERIFY(!state.updatePlaybackFlags(true, false, false));
        state.initPlayer();
        state.disposePlayer();
        QVERIFY(!state.updatePlaybackFlags(true, false, false));
        QCOMPARE(published(state), PlaybackFlags());
        QVERIFY(!state.flags()->playing());
        QVERIFY(!f.events->contains("wakeLock true"));
    }

    void publishesOnlyAChange()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        QSignalSpy spy(state.notifiers(), &PlayerUiNotifiers::flagsChanged);
        QCOMPARE(published(state), (PlaybackFlags{false, true, false}));

        QVERIFY(state.updatePlaybackFlags(false, true, false));
        QCOMPARE(spy.count(), 0);
        QVERIFY(state.updatePlaybackFlags(true));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(published(state), (PlaybackFlags{true, true, false}));
        QVERIFY(state.updatePlaybackFlags(std::nullopt, false));
        QCOMPARE(published(state), (PlaybackFlags{true, false, false}));
        QVERIFY(state.flags()->playing());
        QVERIFY(!state.flags()->buffering());
        QVERIFY(!state.flags()->completed());
        QCOMPARE(spy.count(), 2);
    }

    // On exactly while playing and not completed; one line per change.
    void sleepGuardFollowsPlayback()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        state.updatePlaybackFlags(std::nullopt, true);  // buffering: still off
        state.updatePlaybackFlags(true, false, false);  // plays
        state.updatePlaybackFlags(std::nullopt, true);  // buffers while playing: stays on
        state.updatePlaybackFlags(false);               // pause
        state.updatePlaybackFlags(false);               // pause again
        state.updatePlaybackFlags(false, false);
        state.updatePlaybackFlags(true);                // plays again
        state.updatePlaybackFlags(std::nullopt, std::nullopt, true); // completed while "playing"
        QCOMPARE(f.logLinesStartingWith("DISPLAY_SLEEP_GUARD"),
                 (QStringList{"DISPLAY_SLEEP_GUARD enabled ok=true", "DISPLAY_SLEEP_GUARD disabled ok=true",
                              "DISPLAY_SLEEP_GUARD enabled ok=true", "DISPLAY_SLEEP_GUARD disabled ok=true"}));
        QCOMPARE(f.events->filter("wakeLock").size(), 4);
        QVERIFY(!state.flags()->displaySleepGuard().enabled());
    }

    // A refusal leaves the guard as it was, so the next update tries again.
    void refusedGuardKeepsItsFlag()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        f.wakeLock->refuse = true;
        state.updatePlaybackFlags(true, false, false);
        QVERIFY(!state.flags()->displaySleepGuard().enabled());
        state.updatePlaybackFlags(std::nullopt, true);
        f.wakeLock->refuse = false;
        state.updatePlaybackFlags(std::nullopt, false);
        QVERIFY(state.flags()->displaySleepGuard().enabled());
        QCOMPARE(f.logLinesStartingWith("DISPLAY_SLEEP_GUARD"),
                 (QStringList{"DISPLAY_SLEEP_GUARD enabled ok=false", "DISPLAY_SLEEP_GUARD enabled ok=false",
                              "DISPLAY_SLEEP_GUARD enabled ok=true"}));
        // The tear-down lets the display sleep again, without a line.
        state.disposePlayer();
        QCOMPARE(f.events->filter("wakeLock").last(), QStringLiteral("wakeLock false"));
        QVERIFY(!state.flags()->displaySleepGuard().enabled());
        QCOMPARE(f.logLinesStartingWith("DISPLAY_SLEEP_GUARD").size(), 3);
    }

    // The desktop answers later: the flags go on at once, each line comes
    // with its answer, and an answer after the view closed writes nothing.
    void slowAnswersKeepTheirOrderAndEndWithTheView()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        f.wakeLock->defer = true;
        QVERIFY(state.updatePlaybackFlags(true, false, false));
        QVERIFY(state.flags()->playing());
        QVERIFY(state.flags()->displaySleepGuard().wanted());
        QVERIFY(!state.flags()->displaySleepGuard().enabled());
        state.updatePlaybackFlags(false); // paused before the answer
        state.updatePlaybackFlags(false);
        QCOMPARE(f.events->filter("wakeLock"), (QStringList{"wakeLock true", "wakeLock false"}));
        QVERIFY(f.logLinesStartingWith("DISPLAY_SLEEP_GUARD").isEmpty());
        QVERIFY(f.wakeLock->answerNext());
        QVERIFY(state.flags()->displaySleepGuard().enabled());
        QVERIFY(f.wakeLock->answerNext());
        QVERIFY(!state.flags()->displaySleepGuard().enabled());
        QCOMPARE(f.logLinesStartingWith("DISPLAY_SLEEP_GUARD"),
                 (QStringList{"DISPLAY_SLEEP_GUARD enabled ok=true", "DISPLAY_SLEEP_GUARD disabled ok=true"}));

        state.updatePlaybackFlags(true); // plays again, then the page closes
        state.disposePlayer();
        while (f.wakeLock->answerNext()) {
        }
        QCOMPARE(f.logLinesStartingWith("DISPLAY_SLEEP_GUARD").size(), 2);
    }

    void cursorRule_data()
    {
        QTest::addColumn<bool>("pointerIn");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("buffering");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("controlsVisible");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("watching") << true << true << false << false << false << true;
        QTest::newRow("pointer outside") << false << true << false << false << false << false;
        QTest::newRow("paused") << true << false << false << false << false << false;
        QTest::newRow("buffering") << true << true << true << false << false << false;
        QTest::newRow("completed") << true << true << false << true << false << false;
        QTest::newRow("controls shown") << true << true << false << false << true << false;
    }
    void cursorRule()
    {
        QFETCH(bool, pointerIn);
        QFETCH(bool, playing);
        QFETCH(bool, buffering);
        QFETCH(bool, completed);
        QFETCH(bool, controlsVisible);
        QFETCH(bool, hidden);
        // Outlives the fixture: the tear-down shows the cursor again.
        QStringList calls;
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        recordCursor(state, calls);
        arrange(state, controlsVisible, pointerIn, playing, buffering, completed);
        QCOMPARE(state.flags()->cursor().hidden(), hidden);
        QCOMPARE(calls, hidden ? QStringList{"false"} : QStringList{});
    }

    // The host hears of a change only; every way out shows the cursor again.
    void cursorShowsAgain_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("buffering") << "buffering";
        QTest::newRow("pause") << "pause";
        QTest::newRow("completed") << "completed";
        QTest::newRow("controls appear") << "controls";
        QTest::newRow("pointer leaves") << "leave";
        QTest::newRow("window loses the focus") << "blur";
        QTest::newRow("view closes") << "dispose";
    }
    void cursorShowsAgain()
    {
        QFETCH(QString, event);
        // Outlives the fixture: the tear-down shows the cursor again.
        QStringList calls;
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        recordCursor(state, calls);
        arrange(state, false, true, true, false, false);
        arrange(state, false, true, true, false, false); // no change, no call
        QCOMPARE(calls, QStringList{"false"});

        if (event == "buffering")
            state.updatePlaybackFlags(std::nullopt, true);
        else if (event == "pause")
            state.updatePlaybackFlags(false);
        else if (event == "completed")
            state.updatePlaybackFlags(std::nullopt, std::nullopt, true);
        else if (event == "controls")
            state.setControlsVisible(true);
        else if (event == "leave")
            state.setPointerInPlayer(false);
        else if (event == "blur")
            state.onWindowBlur();
        else
            state.disposePlayer();
        QCOMPARE(calls, (QStringList{"false", "true"}));
        QVERIFY(!state.flags()->cursor().hidden());
    }
};

QTEST_GUILESS_MAIN(TestPlayerPlaybackFlags)
#include "tst_player_playback_flags.moc"
