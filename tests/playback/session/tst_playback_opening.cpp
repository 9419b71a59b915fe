// Opening an episode with the program's own open sequence, the fake player
// and a held fake of the service's play sources, on virtual time.
#include "SessionTestSupport.h"

#include "playback/ui/PlayerUiPublisher.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// An open that ran to its end logs this line. The line stays in the log, so a test that opens a
// second episode waits for a count of 2.
const QString kOpenOk = QStringLiteral("open ok");

// Every address handed to the current player, in order. An empty list is how the tests show that
// nothing was opened. Use value(0) where the list may be empty, since first() and last() need an
// entry.
QStringList loadCalls(FakeMediaPlayer &player) { return player.callsStartingWith(QStringLiteral("command loadfile")); }

} // namespace

// Each test builds its own fixture, so log, player calls and settings start fresh. A test that
// must act while the sources resolve sets realOpening before start() and releases the held sources
// itself; the others go through openFirst(). Results are read from three places: the log, the
// calls the fake player recorded, and the state shown to the viewer.
class TestPlaybackOpening : public QObject {
    Q_OBJECT
private slots:
    void openRunsEveryStep()
    {
        SessionFixture f;
        PlayerViewState &state = f.openFirst(episode("第1集"));
        QVERIFY(f.waitForLog(kOpenOk));

        // Copied only after the open has ended, so the lines of its steps are already in the list.
        const QStringList log = f.logLines();
        QVERIFY(log.contains("PLAYBACK_REQUEST id=v42 cid=1 play=line1 part=第1集"));
        QVERIFY(log.contains("SOURCE https://cdn.example.test/ep1.m3u8?<redacted>"));
        QVERIFY(log.contains("SOURCE_QUALITY 1080P"));
        QVERIFY(log.contains("RESUME_READY seconds=0 handled=true"));
        QVERIFY(log.contains("PLAYBACK_PREFS_APPLIED reason=open volume=75.0 speed=1.0"));
        QVERIFY(log.contains("INTRO_SKIP_LOAD key=video:v42 enabled=false seconds=90"));
        // The count must be exactly one; a second line would mean that the step ran twice in a
        // single open.
        for (const QString tag : {"PLAYBACK_RESOLVE_MS ", "SOURCE_RESOLVE_MS ", "PLAYER_OPEN_RETURN_MS "})
            QCOMPARE(f.logLinesStartingWith(tag).size(), 1);
        // The address given to the player carries sign=SECRET, so this shows that the log got only
        // the redacted form.
        QVERIFY(!log.join('\n').contains("SECRET"));

        // The player got the volume, frame interpolation off and the address, in that order.
        const QStringList calls = f.player().calls();
        const int volume = calls.indexOf("set volume=75");
        const int interpolation = calls.indexOf("set interpolation=no");
        // With no loadfile call, value(0) is an empty string, the search gives -1 and the order
        // check below fails instead of the test crashing.
        const int load = calls.indexOf(loadCalls(f.player()).value(0));
        // Only the first index needs the check against 0: a missing later call has index -1 and
        // breaks the chain of comparisons.
        QVERIFY(volume >= 0 && volume < interpolation && interpolation < load);
        QVERIFY(calls.contains("set video-sync=audio"));
        QVERIFY(calls.contains("set display-fps-override=0"));
        QVERIFY(loadCalls(f.player()).value(0).contains("ep1.m3u8?sign=SECRET&part=第1集"));
        // The quality's headers over the defaults reach libmpv as the file loads.
        f.player().clearCalls();
        f.player().runHook("on_load");
        QCOMPARE(f.player().callsStartingWith("setListNow http-header-fields").value(0),
                 QStringLiteral("setListNow http-header-fields=[User-Agent: Mozilla/5.0 (Windows NT 10.0; Win64; x64) "
                                "AppleWebKit/537.36|Accept: */*|Referer: https://site.test/]"));

        const PlayerUiState ui = state.notifiers()->uiState();
        QCOMPARE(ui.qualityLabel, QStringLiteral("1080P"));
        QCOMPARE(ui.qualityOptions->size(), 1);
        QCOMPARE(state.notifiers()->toast().message, QString());
        QCOMPARE(state.context().probe->activeSource().label(), std::optional<QString>("1080P"));
        // The key joins the id, line and part of the request logged above; its cid is not in it.
        QCOMPARE(state.context().openKey, std::optional<QString>("v42|line1|第1集"));
    }

    void settingsLoadedLine()
    {
        SessionFixture f;
        f.openFirst(episode("第1集"));
        QVERIFY(f.waitForLog(kOpenOk));
        // The literals join into one string, so this compares a single whole line. No settings
        // file was written, so the values are those used without one, and a new, renamed or moved
        // field fails here.
        QCOMPARE(f.logLinesStartingWith("SETTINGS_LOADED "),
                 QStringList{"SETTINGS_LOADED decodeMode=auto enhance=off frame=off compatibility=false hardware=true "
                             "hwdec=auto-safe persistedCompatibility=false hardwarePromptDismissed=false "
                             "decodeGuideShownOnce=false dmEnabled=true danmakuDisplay={color: 16777215, "
                             "areaPercent: 100, fontSize: 21.0, speed: 200, opacityPercent: 100, fpsLimit: 0} "
                             "volume=75.0 speed=1.0"});
    }

    // The view's first open takes the sources resolved at its start; an open
    // of another episode resolves its own.
    void prefetchOnlyForTheFirstOpen()
    {
        SessionFixture f;
        f.openFirst(episode("第1集"));
        QVERIFY(f.waitForLog(kOpenOk));
        // One resolution in all: the open used the one begun with the view and did not start its
        // own.
        QCOMPARE(f.sources->started, 1);
        // The second field is a measured time that differs between runs, so only the text from the
        // third field on is compared.
        QCOMPARE(f.logLinesStartingWith("SOURCE_RESOLVE_MS ").value(0).section(' ', 2), QStringLiteral("prefetched=true"));

        f.switchTo(episode("第2集"));
        QVERIFY(QTest::qWaitFor([&] { return f.sources->waiting(); }, 10000));
        f.sources->release();
        QVERIFY(f.waitForLog(kOpenOk, 2));
        QCOMPARE(f.sources->started, 2);
        QCOMPARE(f.logLinesStartingWith("SOURCE_RESOLVE_MS ").value(1).section(' ', 2), QStringLiteral("prefetched=false"));
        QVERIFY(loadCalls(f.player()).last().contains("part=第2集"));
    }

    void resumeOffer_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("prompt");
        // The two rows sit on either side of the limit: 4 logs handled=true and shows no prompt, 5
        // logs handled=false and shows it.
        QTest::newRow("4 s: nothing to resume") << 4 << false;
        QTest::newRow("5 s: offered") << 5 << true;
    }
    void resumeOffer()
    {
        QFETCH(int, start);
        QFETCH(bool, prompt);
        SessionFixture f;
        PlayerViewState &state = f.openFirst(episode("第1集", start));
        QVERIFY(f.waitForLog(kOpenOk));
        QVERIFY(f.logLines().contains(QStringLiteral("RESUME_READY seconds=%1 handled=%2")
                                          .arg(start)
                                          .arg(prompt ? "false" : "true")));
        QCOMPARE(state.notifiers()->toast().resumePromptVisible, prompt);
        // The toast state holds the seconds in both rows, even when the prompt stays hidden.
        QCOMPARE(state.notifiers()->toast().resumeSeconds, start);
    }

    // A failure that names a signed address shows it redacted everywhere.
    void signedAddressInAnErrorIsRedacted()
    {
        SessionFixture f;
        // Set before the open, because the sources start to resolve with the view.
        f.sources->fail = true;
        PlayerViewState &state = f.openFirst(episode("第1集"));
        QVERIFY(f.waitForLog("OPEN_ERROR "));
        // Host and path stay readable and only the query is replaced. The same text must reach the
        // toast, the UI state and the log.
        const QString expected =
            QStringLiteral("播放接口没有返回可播放地址: video.play: https://cdn.example.test/ep1.m3u8?<redacted>");
        QCOMPARE(state.notifiers()->toast().message, QStringLiteral("打开源失败：") + expected);
        QCOMPARE(state.notifiers()->uiState().playbackError, std::optional(expected));
        QCOMPARE(state.notifiers()->toast().error, std::optional(expected));
        QCOMPARE(f.logLinesStartingWith("OPEN_ERROR "), QStringList{"OPEN_ERROR " + expected});
        // The stack text itself is not fixed; it only has to be there after the tag.
        QVERIFY(!f.logLinesStartingWith("OPEN_STACK ").value(0).section(' ', 1).isEmpty());
        QVERIFY(!f.logLines().join('\n').contains("SECRET"));
        QVERIFY(loadCalls(f.player()).isEmpty());
        // A later status message keeps the error.
        state.showPlayerToast(QStringLiteral("已切换到 1080P"));
        QCOMPARE(state.notifiers()->uiState().playbackError, std::optional(expected));
        QCOMPARE(state.notifiers()->toast().error, std::optional(expected));
    }

    // Another episode chosen while the first still resolves: the first
    // resolution is dropped, only the second one opens.
    void switchDuringResolution()
    {
        SessionFixture f;
        f.realOpening = true;
        f.start(episode("第1集"));
        QVERIFY(f.waitForLog("SETTINGS_ENSURE_LOADED "));
        f.switchTo(episode("第2集"));
        // A count of 2 proves that the first resolution had begun as well, so there really is one
        // to drop.
        QVERIFY(QTest::qWaitFor([&] { return f.sources->started == 2; }, 10000));
        f.sources->release();
        QVERIFY(f.waitForLog(kOpenOk));
        // Both resolutions end and log their time, but only one goes on to a source. The space in
        // the tag keeps SOURCE_RESOLVE_MS and SOURCE_QUALITY lines out of the count.
        QCOMPARE(f.logLinesStartingWith("SOURCE ").size(), 1);
        QCOMPARE(f.logLinesStartingWith("SOURCE_RESOLVE_MS ").size(), 2);
        QCOMPARE(loadCalls(f.player()).size(), 1);
        QVERIFY(loadCalls(f.player()).first().contains("part=第2集"));
        QVERIFY(f.logLinesStartingWith("OPEN_ERROR ").isEmpty());
    }

    // Compatibility decoding opens without enhancement, whatever was saved.
    void compatibilityForcesEnhancementOff_data()
    {
        QTest::addColumn<bool>("compatibility");
        QTest::addColumn<QString>("enhance");
        QTest::newRow("compatibility") << true << "off";
        QTest::newRow("hardware pipeline") << false << "quality";
    }
    void compatibilityForcesEnhancementOff()
    {
        QFETCH(bool, compatibility);
        QFETCH(QString, enhance);
        SessionFixture f;
        // Written before start() so that the settings load finds the saved mode.
        f.data.write(QStringLiteral("player_settings.json"), R"({"enhanceMode": "quality"})");
        f.systemNeedsCompatibility = compatibility;
        f.realOpening = true;
        PlayerViewState &state = f.start(episode("第1集"));
        // libmpv took the chain of the saved mode.
        f.player().setPropertyValue(QStringLiteral("glsl-shaders"), QStringLiteral("a,b,c,d,e,f"));
        QVERIFY(QTest::qWaitFor([&f] { return f.sources->waiting(); }, 10000));
        f.sources->release();
        QVERIFY(f.waitForLog(kOpenOk));
        QCOMPARE(state.notifiers()->uiState().enhanceModeName(), enhance);
        if (!compatibility)
            QVERIFY(f.waitForLog("ENHANCE quality shaders="));
        state.perfGuardControl().stopPerfGuard();
        const QString loaded = f.logLinesStartingWith("SETTINGS_LOADED ").value(0);
        // With compatibility the saved "quality" already reads as off in this line, giving
        // "enhance=off frame=off compatibility=true hardware=false"; the other row keeps quality
        // and swaps the two flags.
        QVERIFY2(loaded.contains(QStringLiteral(" enhance=%1 frame=off compatibility=%2 hardware=%3 ")
                                     .arg(enhance, compatibility ? "true" : "false", compatibility ? "false" : "true")),
                 qPrintable(loaded));
        if (compatibility) {
            QCOMPARE(f.logLinesStartingWith("SETTINGS_ENSURE_LOADED "),
                     QStringList{"SETTINGS_ENSURE_LOADED compatibility=true hardware=false enhance=off frame=off"});
        }
    }

    void noRequestWaits()
    {
        SessionFixture f;
        f.realOpening = true;
        PlayerViewState &state = f.start(std::nullopt);
        QVERIFY(f.waitForLog("SOURCE_WAIT playback request empty"));
        QCOMPARE(state.notifiers()->toast().message, QStringLiteral("等待视频详情返回播放源..."));
        QVERIFY(!state.notifiers()->flags().buffering);
        // Without a request no resolution starts and no open key is set.
        QCOMPARE(f.sources->started, 0);
        QCOMPARE(state.context().openKey, std::nullopt);
    }

    // Closing the view while the sources resolve: nothing is opened or shown.
    void closeDuringResolution()
    {
        SessionFixture f;
        f.realOpening = true;
        PlayerViewState &state = f.start(episode("第1集"));
        // The sources are still held at this point, so the view closes in the middle of the open.
        QVERIFY(f.waitForLog("SETTINGS_ENSURE_LOADED "));
        state.disposePlayer();
        f.sources->release();
        // Delivers what the release queued; otherwise the checks below could pass merely because
        // the answer had not arrived yet.
        QCoreApplication::processEvents();
        QVERIFY(f.logLinesStartingWith("SOURCE ").isEmpty());
        // The late answer is dropped silently, not reported as a failed open.
        QVERIFY(f.logLinesStartingWith("OPEN_ERROR ").isEmpty());
        QVERIFY(loadCalls(f.player()).isEmpty());
    }
};

// Runs on a QCoreApplication, so these tests need no display; a test that creates windows would
// need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestPlaybackOpening)
#include "tst_playback_opening.moc"
