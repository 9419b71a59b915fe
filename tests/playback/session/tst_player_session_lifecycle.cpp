/*
 * Drives a PlayerViewState through set-up, reopening and tear-down on a fake player and a clock
 * the tests move by hand. The tests share SessionFixture, which creates the state, feeds it new
 * configurations and gathers hooks, opens and saves in one event list, so order across components
 * can be compared as a whole. Most steps note the length of that list first, act, and then compare
 * only what eventsFrom returns after that mark. Held settings or sources let a test put a second
 * change or a dispose into the middle of an open before releasing it.
 */
#include "SessionTestSupport.h"

#include "AwaitTask.h"
#include "error/AppError.h"
#include "settings/SettingsStore.h"
#include "playback/ui/NativeCursor.h"
#include "playback/ui/PlayerUiPublisher.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

const QString kWaitingMessage = QStringLiteral("正在获取播放源...");

// Matches the start of a recorded call, so whatever URL and options follow loadfile still count.
// It serves both ways: to show that a load went out, and to show that none did after a close or a
// failed resolution.
bool hasLoadCall(FakeMediaPlayer &player)
{
    return !player.callsStartingWith(QStringLiteral("command loadfile")).isEmpty();
}

} // namespace

class TestPlayerSessionLifecycle : public QObject {
    Q_OBJECT
private slots:
    void setUpRunsInOrder()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));

        // The whole list is compared, so an extra, missing or swapped event fails the test. The
        // hooks come before startPlayback, and the first open is recorded as "none" where a reopen
        // records its key.
        QCOMPARE(*f.events, (QStringList{"hook addWindowListener", "hook listenDanmakuInputFocus",
                                         "hook focusPlayerShortcutsAfterNextFrame", "startPlayback", "openPlayback none"}));
        const QStringList log = f.logLines();
        // A failed QVERIFY returns from the test, which keeps the two at() calls below from
        // reading past the end of a short log.
        QVERIFY(log.size() >= 2);
        QCOMPARE(log.at(0), QStringLiteral("BOOT norrow"));
        QVERIFY2(log.at(1).startsWith(QStringLiteral("VIDEO_PIPELINE_CREATE hardware=true hwdec=auto-safe")),
                 qPrintable(log.at(1)));
        QVERIFY(state.isPlayerActive());
        QVERIFY(state.notifiers());
        QVERIFY(state.context().pipeline.player);
        QCOMPARE(f.factory->players().size(), 1);
        // All twelve streams are subscribed, after the hwdec-current observation.
        QCOMPARE(state.context().streamSubscriptions.size(), std::size_t(12));
        // value() gives an empty string for an index out of range, so an empty list of
        // observations fails the comparison instead of crashing.
        QCOMPARE(f.player().observed().value(f.player().observed().size() - 1), QStringLiteral("hwdec-current"));
    }

    // The log of an earlier view is emptied when a new one starts.
    void setUpEmptiesTheLog()
    {
        // The old line is written and the file closed before the state exists, so the set-up meets
        // a log that already has content on disk.
        SessionFixture f;
        QFile old(f.logPath);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("2024-01-01T00:00:00.000 OLD line\n");
        old.close();
        f.create(std::nullopt).initPlayer();
        QVERIFY(!f.logLines().contains(QStringLiteral("OLD line")));
        // The stronger of the two checks: BOOT must be the first line, so nothing from the earlier
        // view may stand before it. On an empty log value(0) is an empty string and the comparison
        // fails.
        QCOMPARE(f.logLines().value(0), QStringLiteral("BOOT norrow"));
    }

    // Either cause alone is enough to choose compatibility: an old system or a saved CPU mode.
    // Only the row with neither keeps the hardware pipeline.
    void compatibilityChoosesThePipeline_data()
    {
        QTest::addColumn<bool>("system");
        QTest::addColumn<bool>("savedCpu");
        QTest::addColumn<bool>("compatibility");
        QTest::newRow("new system") << false << false << false;
        QTest::newRow("old system") << true << false << true;
        QTest::newRow("cpu decoding saved this run") << false << true << true;
    }
    void compatibilityChoosesThePipeline()
    {
        QFETCH(bool, system);
        QFETCH(bool, savedCpu);
        QFETCH(bool, compatibility);
        SessionFixture f;
        f.systemNeedsCompatibility = system;
        // The save is awaited to its end, because the pipeline is chosen inside start() below and
        // a mode stored later would come too late for it.
        if (savedCpu)
            awaitTask(SettingsStore::instance().saveVideoDecodeMode(VideoDecodeMode::Cpu));
        PlayerViewState &state = f.start(episode("第1集"));
        QCOMPARE(state.compatibility(), compatibility);
        // Hardware is the exact opposite of compatibility. For "old system" that means
        // compatibility true, hardware false and hwdec auto-copy; for "new system" it means false,
        // true and auto-safe.
        QCOMPARE(state.context().pipeline.hardware, !compatibility);
        QCOMPARE(state.context().pipeline.hwdec,
                 compatibility ? QStringLiteral("auto-copy") : QStringLiteral("auto-safe"));
        // The context only says what was chosen; this checks that the same hwdec value was really
        // sent to the player.
        QVERIFY(f.player().calls().contains(QStringLiteral("set hwdec=")
                                            + (compatibility ? QStringLiteral("auto-copy") : QStringLiteral("auto-safe"))));
    }

    // Without a player the view says so and starts nothing; closing it is safe.
    void playerThatCannotBeCreated()
    {
        SessionFixture f;
        // The detail text carries a user, a password and a token on purpose, so the checks on the
        // toast below have something to find if the detail reached the viewer unredacted. The
        // failure must be queued before initPlayer, which asks the factory for a player.
        f.factory->failNext(AppError(QStringLiteral("无法加载播放组件"),
                                     QStringLiteral("libmpv.so.2 from https://u:p@mirror.test/x?token=T")));
        PlayerViewState &state = f.create(episode("第1集"));
        state.initPlayer();
        QVERIFY(!state.context().pipeline.player);
        QVERIFY(!f.events->contains("startPlayback"));
        const ToastState toast = state.notifiers()->toast();
        QVERIFY2(toast.message.startsWith(QStringLiteral("播放器初始化失败：无法加载播放组件")), qPrintable(toast.message));
        QVERIFY(!toast.message.contains("token=T") && !toast.message.contains("u:p@"));
        QVERIFY(state.notifiers()->uiState().playbackError);
        // A failed set-up must also end the buffering state, otherwise the view would show loading
        // next to the error.
        QVERIFY(!state.notifiers()->flags().buffering);
        QCOMPARE(f.logLinesStartingWith("PLAYER_INIT_ERROR").size(), 1);
        state.updateConfiguration(PlayerViewConfig{episode("第2集")});
        // filter() matches parts of a string, so an openPlayback event with any key would be found
        // here; contains() on the list would need the exact text.
        QVERIFY(!f.events->filter("openPlayback").size());
        // Tear-down has to cope with a pipeline that holds no player and still leave the view
        // inactive.
        state.disposePlayer();
        QVERIFY(!state.isPlayerActive());
    }

    void rebuildWithTheSameEpisodeKeepsTheSession()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        const int mark = f.events->size();
        const auto keyBefore = state.context().openKey;

        // The request names the same episode but differs in its second argument, and a callback is
        // added. Neither belongs to what identifies the episode, so the update must not count as a
        // change.
        PlayerViewConfig same;
        same.request = episode("第1集", 120); // other fields may change
        same.nextPart = [] {};
        state.updateConfiguration(same);

        QCOMPARE(f.eventsFrom(mark), QStringList());
        QCOMPARE(state.context().openKey, keyBefore);
        // Sequence number 0 means no reopen was numbered, and generation 1 is the one the start
        // itself took. A single real change would make them 1 and 2.
        QCOMPARE(state.context().openSequenceNumber, 0);
        QCOMPARE(state.context().generation, 1);
        QVERIFY(f.player().callsStartingWith(QStringLiteral("set pause=yes")).isEmpty());
    }

    // The history event depends on there being an old request to save for, so "first request" has
    // none. A withdrawn request leaves no episode to build the key from, and the reopen then runs
    // under probe-default.
    void requestChangeFlushesAndReopens_data()
    {
        QTest::addColumn<bool>("oldHasRequest");
        QTest::addColumn<bool>("newHasRequest");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("openKey");
        QTest::newRow("next episode")
            << true << true
            << QStringList{"history v42|line1|第1集 30", "openPlayback v42|line1|第2集|reopen-pending-1"}
            << "v42|line1|第2集|reopen-pending-1";
        QTest::newRow("first request") << false << true
                                       << QStringList{"openPlayback v42|line1|第2集|reopen-pending-1"}
                                       << "v42|line1|第2集|reopen-pending-1";
        QTest::newRow("request withdrawn")
            << true << false
            << QStringList{"history v42|line1|第1集 30", "openPlayback probe-default|reopen-pending-1"}
            << "probe-default|reopen-pending-1";
    }
    void requestChangeFlushesAndReopens()
    {
        QFETCH(bool, oldHasRequest);
        QFETCH(bool, newHasRequest);
        QFETCH(QStringList, events);
        QFETCH(QString, openKey);
        SessionFixture f;
        // Every row is signed in and stands at 30 s, so the missing history event in the "first
        // request" row can only come from the missing old request.
        f.signIn();
        PlayerViewState &state = f.start(oldHasRequest ? std::optional(episode("第1集")) : std::nullopt);
        // The episode being left was watched to 30 s.
        f.player().emitProperty(QStringLiteral("time-pos"), 30.0);
        // Gives the probe a source to forget: after the switch its URL must be empty, or the new
        // episode could be taken for playing the old one's source.
        state.probe().rememberActiveSource({{"Referer", "https://a.test/"}}, "1080P", "https://a.test/1.m3u8");
        // Drops the calls made by the start, so the pause looked for at the end must come from the
        // switch.
        f.player().clearCalls();
        const int mark = f.events->size();

        f.switchTo(newHasRequest ? std::optional(episode("第2集")) : std::nullopt);

        // The order matters: the position of the episode being left is saved before the new one is
        // opened.
        QCOMPARE(f.eventsFrom(mark), events);
        QCOMPARE(state.context().openKey, std::optional(openKey));
        QVERIFY(state.context().reopenPending);
        QCOMPARE(state.context().openSequenceNumber, 1);
        QCOMPARE(state.context().generation, 2);
        QVERIFY(!state.recovery().retryRunning());
        QVERIFY(state.progress().autoNextAsked());
        QCOMPARE(state.probe().activeSource().url(), std::nullopt);
        QVERIFY(f.player().calls().contains(QStringLiteral("set pause=yes")));
    }

    // Each reopen takes the next number; a failed pause does not stop it.
    void reopensNumberTheirKeys()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        f.player().failOn(QStringLiteral("pause"));
        // The key number trails the episode by one, as the first episode was opened by the start:
        // i = 2 gives 第2集 with reopen-pending-1, and i = 4 gives 第4集 with reopen-pending-3.
        for (int i = 2; i <= 4; ++i) {
            f.switchTo(episode(QStringLiteral("第%1集").arg(i)));
            QCOMPARE(state.context().openKey,
                     std::optional(QStringLiteral("v42|line1|第%1集|reopen-pending-%2").arg(i).arg(i - 1)));
        }
        // One open from the start and three from the loop; the generation grows by the same steps.
        QCOMPARE(f.opening->opens, 4);
        QCOMPARE(state.context().generation, 4);
    }

    // The reopen waits for the start's settings load; a newer start or reopen,
    // or the end of the view, drops it.
    void reopenWaitsForTheSettingsLoad_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QStringList>("opens");
        QTest::newRow("nothing") << "" << QStringList{"openPlayback v42|line1|第2集|reopen-pending-1"};
        // The number is 2 although the first reopen never opened anything: a number is taken when
        // the reopen is asked for, not when it gets through.
        QTest::newRow("another reopen") << "reopen" << QStringList{"openPlayback v42|line1|第3集|reopen-pending-2"};
        QTest::newRow("dispose") << "dispose" << QStringList{};
    }
    void reopenWaitsForTheSettingsLoad()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QStringList, opens);
        SessionFixture f;
        f.opening->holdSettings = true;
        PlayerViewState &state = f.start(episode("第1集"));
        f.switchTo(episode("第2集"));
        // With the settings held back, neither the start's own open nor the reopen may have run
        // yet.
        QCOMPARE(f.opening->opens, 0);
        if (meanwhile == "reopen")
            f.switchTo(episode("第3集"));
        else if (meanwhile == "dispose") {
            state.disposePlayer();
        }
        // Marked after the second reopen or the dispose, so the events of those steps stay out of
        // the comparison. In the first two rows a single open is expected, which also shows that
        // the start's own open was dropped.
        const int mark = f.events->size();
        f.opening->releaseSettings();
        QCOMPARE(f.eventsFrom(mark), opens);
        // Only the reopen still current sets the options of its open.
        QCOMPARE(f.logLinesStartingWith("DIRECT_SOURCE_OPTIONS").size(), int(opens.size()));
    }

    // The options of a reopen still waiting for the video output when the
    // view closes: their failure later writes nothing.
    void reopenOptionsAfterCloseLeaveNoTrace()
    {
        SessionFixture f;
        PlayerViewState &state = f.create(episode("第1集"));
        state.initPlayer(); // no video surface: the options wait for its texture
        state.updateConfiguration(PlayerViewConfig{episode("第2集")});
        state.disposePlayer();
        const QStringList atClose = f.logLines();
        // Moves the clock far enough for the waiting options to give up within the test; the log
        // must then still equal the copy taken at the close.
        f.time.advance(30s);
        QCOMPARE(f.logLines(), atClose);
        QVERIFY(!f.events->contains("openPlayback v42|line1|第2集|reopen-pending-1"));
    }

    void disposeDuringSourceResolution_data()
    {
        QTest::addColumn<bool>("dispose");
        QTest::addColumn<bool>("fail");
        QTest::newRow("resolved, view open") << false << false;
        QTest::newRow("failed, view open") << false << true;
        QTest::newRow("resolved after close") << true << false;
        QTest::newRow("failed after close") << true << true;
    }
    void disposeDuringSourceResolution()
    {
        QFETCH(bool, dispose);
        QFETCH(bool, fail);
        SessionFixture f;
        // Makes the open go on to the source resolver, where it stays until release(). Both
        // settings must be in place before start(), which begins the open.
        f.opening->resolve = true;
        f.sources->fail = fail;
        PlayerViewState &state = f.start(episode("第1集"));
        QVERIFY(f.sources->waiting());
        // Taken before the dispose and read after it, so the notifiers object must outlive
        // disposePlayer() even though the session no longer uses it.
        PlayerUiNotifiers *notifiers = state.notifiers();
        QCOMPARE(notifiers->toast().message, QStringLiteral("正在获取真实播放地址..."));
        // The spies are attached once the first toast is up, so they count only changes made from
        // here on.
        QSignalSpy toastSpy(notifiers, &PlayerUiNotifiers::toastChanged);
        QSignalSpy uiSpy(notifiers, &PlayerUiNotifiers::uiStateChanged);
        if (dispose)
            state.disposePlayer();
        // Counted after the dispose, so lines written by the tear-down itself are not mistaken for
        // lines of the late result.
        const int logBefore = f.logLines().size();

        f.sources->release();

        if (dispose) {
            QVERIFY(!hasLoadCall(f.player()));
            QCOMPARE(toastSpy.count(), 0);
            QCOMPARE(uiSpy.count(), 0);
            QVERIFY(!notifiers->uiState().playbackError);
            QCOMPARE(f.logLines().size(), logBefore);
        } else if (fail) {
            QVERIFY(!hasLoadCall(f.player()));
            const QString error = notifiers->uiState().playbackError.value_or(QString());
            // The address may appear in the error, but its query has to be replaced by the
            // redaction mark.
            QVERIFY2(error.contains(QStringLiteral("?<redacted>")) && !error.contains("SECRET"), qPrintable(error));
            QVERIFY(notifiers->toast().message.startsWith(QStringLiteral("打开源失败：")));
        } else {
            QVERIFY(hasLoadCall(f.player()));
            QCOMPARE(notifiers->toast().message, QString());
        }
    }

    // A newer open makes the older one stop at its next check.
    void newerOpenSupersedesOlder()
    {
        SessionFixture f;
        f.opening->resolve = true;
        PlayerViewState &state = f.start(episode("第1集"));
        f.switchTo(episode("第2集"));
        // Both opens are waiting at the resolver now, so one release() lets the two of them
        // continue and compete.
        QCOMPARE(f.sources->started, 2);
        // The pending suffix is gone: once the open has got this far it runs under the plain key
        // of its episode, and this key is the one that tells the older open it is out of date.
        QCOMPARE(state.context().openKey, std::optional(QStringLiteral("v42|line1|第2集")));
        f.sources->release();
        const QStringList loads = f.player().callsStartingWith(QStringLiteral("command loadfile"));
        QCOMPARE(loads.size(), 1);
        QVERIFY2(loads.first().contains(QStringLiteral("part=第2集")), qPrintable(loads.first()));
    }

    void tearDownRunsInOrder()
    {
        SessionFixture f;
        f.signIn();
        PlayerViewState &state = f.start(episode("第1集"));
        f.player().emitProperty(QStringLiteral("time-pos"), 30.0);
        // The handlers copy this pointer and append to the fixture's own list, which lets cursor
        // and player events be ordered against the hooks.
        EventList events = f.events;
        state.flags()->cursor().setHandler(
            [events](bool visible) { events->append(visible ? "cursor visible=true" : "cursor visible=false"); });
        connect(&f.player(), &media::MediaPlayer::disposed, this, [events] { events->append("player disposed"); });
        // Playing with the pointer over hidden controls: guard on, cursor hidden.
        state.setControlsVisible(false);
        state.setPointerInPlayer(true);
        state.updatePlaybackFlags(true, false, false);
        state.recovery().armOpenTimeout(QStringLiteral("v42|line1|第1集"));
        state.recovery().armStallWatchdog(QStringLiteral("v42|line1|第1集"));
        QVERIFY(state.recovery().openTimeoutArmed() && state.recovery().stallWatchArmed());
        // Each timer is set to 10 s and the clock later runs 60 s, so one left running would fire.
        // QFAIL in a callback only returns from that callback, but the failure is still recorded.
        state.viewer().controlsHideTimer.start(10s, [] { QFAIL("controls timer fired after dispose"); });
        state.probe().fallbackProbeTimer.start(10s, [] { QFAIL("probe fired after dispose"); });
        state.perfGuard().perfTickTimer.start(10s, [] { QFAIL("guard ticked after dispose"); });
        state.decode().hwdecCheckTimer.start(10s, [] { QFAIL("hwdec check fired after dispose"); });
        // A toast is showing when the view closes. The spy is attached after it, so any later
        // change to it would break the count of 0.
        state.showPlayerToast(QStringLiteral("已切换到 1080P"));
        const int mark = f.events->size();
        PlayerUiNotifiers *notifiers = state.notifiers();
        QSignalSpy spy(notifiers, &PlayerUiNotifiers::toastChanged);

        state.disposePlayer();

        // Display sleep is released and the position saved first, while the player still exists;
        // the cursor is shown again before the window listener goes, and the player is disposed
        // last.
        QCOMPARE(f.eventsFrom(mark),
                 (QStringList{"wakeLock false", "history v42|line1|第1集 30",
                              "hook cancelDanmakuEmissions", "hook disposeInputs", "cursor visible=true",
                              "hook removeWindowListener", "player disposed"}));
        QVERIFY(!state.isPlayerActive());
        QVERIFY(notifiers->isDisposed());
        QVERIFY(f.player().isDisposed());
        QVERIFY(!state.flags()->displaySleepGuard().enabled());

        // Nothing reaches the session afterwards.
        const QStringList logAfterDispose = f.logLines();
        f.time.advance(60s);
        QCOMPARE(spy.count(), 0);
        // After the dispose each update reports false, and neither a new configuration nor a
        // second dispose may do anything.
        QVERIFY(!state.updatePlaybackFlags(false));
        QVERIFY(!state.updatePlayerUiState({.volume = 10.0}));
        QVERIFY(!state.showPlayerToast(QStringLiteral("x")));
        state.updateConfiguration(PlayerViewConfig{episode("第9集")});
        state.disposePlayer();
        // Seven is the length of the list compared above, so not one event was added since.
        QCOMPARE(f.eventsFrom(mark).size(), 7);
        QVERIFY(!state.perfGuard().perfTickTimer.isActive() && !state.decode().hwdecCheckTimer.isActive());
        QVERIFY(!state.recovery().openTimeoutArmed() && !state.recovery().stallWatchArmed());
        QCOMPARE(f.logLines(), logAfterDispose);
    }

    // A state object destroyed without its tear-down still tears down.
    void destructionTearsDown()
    {
        SessionFixture f;
        f.start(episode("第1集")).updatePlaybackFlags(true, false, false);
        QVERIFY(f.events->contains("wakeLock true"));
        // Kept in a local because the state that used this player is destroyed two lines below,
        // and the player is asked afterwards whether it was disposed.
        const auto first = f.factory->last();
        const int mark = f.events->size();
        f.create(std::nullopt); // destroys the first state
        QVERIFY(f.eventsFrom(mark).contains("wakeLock false"));
        QVERIFY(first->isDisposed());
    }
};

// Runs on a QCoreApplication, so these tests must not create windows or widgets. The moc include
// that follows is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPlayerSessionLifecycle)
#include "tst_player_session_lifecycle.moc"
