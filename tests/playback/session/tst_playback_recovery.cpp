// Recovery of an open on the fake player and virtual time: the decisions of
// the video-output fallback, the abnormal-end and stall rules, the retry keys
// and the position restore.
#include "SessionTestSupport.h"

#include "AwaitTask.h"
#include "PlayingSession.h"

#include "playback/media/PlayerStreams.h"
#include "playback/media/VideoController.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "settings/SettingsStore.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// Awaited after each open in these tests; a count of 2 passed to waitForLog stands for the second
// such line of the session.
const QString kOpenOk = QStringLiteral("open ok");

// Lets a retry's fresh resolution answer and the retry run to its end.
bool finishRetry(SessionFixture &f, int retries)
{
    // The fake source holds its answer until released, so the retry has to be seen waiting before
    // the release. This wait runs the real event loop for up to 10 s, and virtual time does not
    // move meanwhile. A retry that never asks for a source makes the helper return false.
    if (!QTest::qWaitFor([&] { return f.sources->waiting(); }, 10000))
        return false;
    f.sources->release();
    // The reopened file loads, then the restore takes its timed tries.
    for (int i = 0; i < 16 && f.logLinesStartingWith("OPEN_FAILURE_RETRY_OK ").size() < retries; ++i) {
        // Queued events are delivered before the clock moves, so timers started by them are
        // already running when the 600 ms pass. Sixteen rounds come to at most 9.6 s of virtual
        // time, well short of the 20 s after which an open times out. The loop stops as soon as
        // enough retries have succeeded.
        QCoreApplication::processEvents();
        f.time.advance(600ms);
    }
    // The log is not cleared between retries, so `retries` is the running total of the session:
    // the second call in a test passes 2, not 1.
    return f.waitForLog("OPEN_FAILURE_RETRY_OK ", retries);
}

// The failure reaches the session as an error line of the player's log, not as an event. Callers
// check the new open key straight after this call, so the reaction to that line has to happen
// without a turn of the event loop.
void failToOpen(SessionFixture &f)
{
    f.player().emitLog("stream", "error", "Failed to open https://cdn.example.test/x.m3u8?sign=S.");
}

// A sign of trouble on a playing session: the probe 600 ms on switches to
// compatibility mode; the new output's texture is registered as the
// surface does.
bool startCompatibilitySwitch(SessionFixture &f, PlayerViewState &state)
{
    // A recent error triggers the fallback even while the open is still early, so the probe
    // decides for the switch whatever the position or buffering state of the calling test.
    state.probe().recentVideoOutputError = true;
    state.fallback().scheduleFallbackProbeSoon("t");
    f.time.advance(600ms);
    if (!f.waitForLog("VIDEO_PIPELINE_RECREATE"))
        return false;
    // The controller is looked up after the recreate line was logged, so that the texture goes to
    // the rebuilt pipeline and not to the one being replaced.
    state.context().pipeline.videoController->registerTexture();
    return true;
}

// Builds the flag part of a snapshot from letters, in any order; a letter left out leaves its
// field at the default. "ptr" gives playing, texture 3 and a 640x360 rectangle. Position, video
// size and attempt count have no letter and are filled in by the caller.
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

// Tests of pure functions (fallback decisions, tolerance, retry keys) need no session. The others
// build a fixture of their own per data row, feed the fake player's properties and log, and judge
// the outcome mostly by the session's log lines. Two kinds of waiting are mixed: f.time.advance()
// fires virtual timers, while qWaitFor and QTRY_VERIFY turn the event loop for work that is
// finished asynchronously. A step that needs both has to do both.
class TestPlaybackRecovery : public QObject {
    Q_OBJECT
private slots:
    // The two answers are independent: trigger says whether to switch now, retry whether to probe
    // again later. Both can be true, as for a known size without a texture, and both are false
    // once compatibility mode is on or the switch has been made.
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
        // The same buffering at 0 without the error would count as early and merely ask for
        // another probe; the error turns that into an immediate switch.
        QTest::newRow("recent error wins over early") << "eb" << 0 << 0 << 1 << true << false;
        QTest::newRow("early: buffering at 0") << "pb" << 0 << 0 << 1 << false << true;
        QTest::newRow("early: not playing") << "" << 1500 << 0 << 1 << false << true;
        QTest::newRow("picture valid") << "ptr" << 5000 << 640 << 1 << false << false;
        QTest::newRow("size known, no texture") << "pr" << 5000 << 640 << 1 << true << true;
        // The letters leave the rectangle out here; the test body puts in one 16 wide, so the row
        // differs from a valid picture by the width alone.
        QTest::newRow("size known, tiny rectangle") << "pt" << 5000 << 640 << 1 << true << true;
        // Texture and rectangle are both there, yet a playing stream at 5 s with no video size
        // still counts as having no picture.
        QTest::newRow("no video size (audio only)") << "ptr" << 5000 << 0 << 1 << true << true;
        // Same flags and position as the early buffering row, which asks for another probe after
        // one run; five runs use up the allowance, so nothing more is asked.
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
        // Width and height are zero together, so a row with width 0 means that no size is known at
        // all.
        s.videoHeight = videoWidth ? 360 : 0;
        s.fallbackAttempts = attempts;
        // The rectangle is picked by the row's name, so the text here and in the data table must
        // be changed together.
        if (QTest::currentDataTag() == QLatin1String("size known, tiny rectangle"))
            s.rect = QRectF(0, 0, 16, 360);
        QCOMPARE(shouldTriggerFallback(s), trigger);
        QCOMPARE(shouldRetryFallbackProbe(s), retry);
    }

    void abnormalEndTolerance_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("toleranceSeconds");
        // Both rows fit a share of 4 % with a floor of 60 s: 4 % of 20 minutes is 48 s, raised to
        // 60, while 4 % of 40 minutes is 96 s and stands as it is.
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
        // The episode lasts 1200 s, which is 20 minutes, so the tolerance is 60 s. An end at 1150
        // s lies inside it, one at 1130 s outside.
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
        // Duration and position go in before the end flag, because the end is judged by how far
        // the last position lies from the duration.
        f.player().emitProperty("duration", 1200.0);
        f.player().emitProperty("time-pos", 1200.0 - endsEarly);
        f.player().emitProperty("eof-reached", true);
        QCOMPARE(!f.logLinesStartingWith("ABNORMAL_EOF position=").isEmpty(), abnormal);
        // An abnormal end has to start a retry at once, and an accepted end must start none, so
        // both log checks share one expectation.
        QCOMPARE(!f.logLinesStartingWith("OPEN_FAILURE_RETRY key=").isEmpty(), abnormal);
    }

    // The retried stream ends again at the same place: that is the real end.
    void abnormalEndConfirmedOnTheRetry_data()
    {
        QTest::addColumn<double>("secondEnd");
        QTest::addColumn<bool>("confirmed");
        // The first end is at 1130 s. 1135 s is exactly 5 s away and still confirms it; 1136 s
        // does not. Both lie more than 60 s before the end of 1200 s, so without the comparison
        // with the first end either would be abnormal again.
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
        // The flag is cleared first so that setting it again is a change, and thus a second end
        // rather than a repeat of the first.
        f.player().emitProperty("eof-reached", false);
        f.player().emitProperty("time-pos", secondEnd);
        f.player().emitProperty("eof-reached", true);
        // The prefixes keep the two outcomes apart: "ABNORMAL_EOF position=" does not match the
        // confirmed line. A confirmed end leaves the one abnormal line of the first end; an
        // unconfirmed one adds a second.
        QCOMPARE(f.logLinesStartingWith("ABNORMAL_EOF_CONFIRMED_REAL_END ").size(), confirmed ? 1 : 0);
        QCOMPARE(f.logLinesStartingWith("ABNORMAL_EOF position=").size(), confirmed ? 1 : 2);
    }

    void retryKeys()
    {
        // A retry suffix already on the key is replaced, not appended to, so keys do not grow with
        // repeated retries. What comes before it, such as a quality part, is kept.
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
        // The key changes as soon as the failure is handled, before the new source has been
        // resolved; finishRetry then lets that resolution answer.
        QCOMPARE(state.context().openKey, std::optional<QString>("v42|line1|第1集|open-retry-1"));
        QVERIFY(finishRetry(f, 1));
        // A second failure before five seconds of play is the caller's to show.
        failToOpen(f);
        // The message begins with "Playback failed:". No retry is started, which is why there is
        // no finishRetry after this failure.
        QVERIFY(state.notifiers()->toast().message.startsWith(QStringLiteral("播放失败：")));
        for (int s = 1; s <= 5; ++s)
            f.player().emitProperty("time-pos", double(s));
        // Five reported seconds allow one more automatic retry. The line still carries the key of
        // the first retry, since that is the open now playing.
        QVERIFY(f.logLines().contains("OPEN_FAILURE_RETRY_REARM key=v42|line1|第1集|open-retry-1"));
        failToOpen(f);
        QCOMPARE(state.context().openKey, std::optional<QString>("v42|line1|第1集|open-retry-2"));
        QVERIFY(finishRetry(f, 2));

        f.switchTo(episode("第2集"));
        QVERIFY(QTest::qWaitFor([&] { return f.sources->waiting(); }, 10000));
        f.sources->release();
        QVERIFY(f.waitForLog(kOpenOk, 2));
        failToOpen(f);
        // Retries 1 and 2 belong to the first episode and the switch itself took 3, so the first
        // retry of the second episode is number 4. The rest of the key is the new episode's.
        QCOMPARE(state.context().openKey, std::optional<QString>("v42|line1|第2集|open-retry-4"));
    }

    // Twenty seconds buffering at 0 before any position: the open timed out.
    void openTimeout()
    {
        SessionFixture f;
        PlayerViewState &state = f.openFirst(episode("第1集"));
        QVERIFY(f.waitForLog(kOpenOk));
        QVERIFY(state.recovery().openTimeoutArmed());
        // The limit is checked to the millisecond: 19,999 ms must log nothing, and the 1 ms after
        // it completes the 20 s.
        f.time.advance(19'999ms);
        QVERIFY(f.logLinesStartingWith("OPEN_TIMEOUT").isEmpty());
        f.time.advance(1ms);
        QCOMPARE(f.logLinesStartingWith("OPEN_TIMEOUT"), QStringList{"OPEN_TIMEOUT key=v42|line1|第1集"});
        QVERIFY(f.logLines().contains("OPEN_FAILURE_RETRY key=v42|line1|第1集|open-retry-1 quality=1080P"));
        // The viewer is told that the playback address has expired and is being fetched again; the
        // retry keeps the quality of the failed open.
        QCOMPARE(state.notifiers()->toast().message, QStringLiteral("播放地址已失效，正在重新获取..."));
    }

    // A pipeline rebuilt under the viewer keeps their volume (muted
    // included), speed and last audible volume, whatever the new player
    // reports of its own at first.
    void recreateKeepsTheViewersVolume_data()
    {
        // `done` is the log text that marks the end of the rebuild in question. Checking before it
        // appears could catch the new player with its settings half applied.
        QTest::addColumn<QString>("rebuild");
        QTest::addColumn<double>("volume");
        QTest::addColumn<QString>("done");
        QTest::newRow("compatibility fallback") << "fallback" << 40.0 << "VIDEO_FALLBACK_OPEN_OK";
        QTest::newRow("decode mode, muted") << "decode" << 0.0 << "VIDEO_DECODE_MODE_RELOAD_OK";
        QTest::newRow("enhancement") << "enhance" << 40.0 << "ENHANCE efficiency";
    }
    void recreateKeepsTheViewersVolume()
    {
        QFETCH(QString, rebuild);
        QFETCH(double, volume);
        QFETCH(QString, done);
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        setPlaying(state, "1080P", 1920, 1080);
        awaitTask(f.player().setVolume(40.0));
        f.player().emitProperty("volume", 40.0);
        // The muted row goes through 40 before 0, so that there is an audible volume to remember;
        // the last audible volume is expected to be 40 in every row.
        if (volume != 40.0) {
            awaitTask(f.player().setVolume(volume));
            f.player().emitProperty("volume", volume);
        }
        awaitTask(f.player().setSpeed(1.5));
        QCOMPARE(state.context().ui->copies().ui.volume, volume);
        // Set before the rebuild because it applies to players the factory makes from now on, not
        // to the one already playing.
        f.factory->setPropertyValueOfNewPlayers("glsl-shaders", "a,b,c,d,e,f");

        if (rebuild == "fallback") {
            // The helper waits for the recreate line and registers the texture itself; the other
            // two rebuilds do both steps in the branch below.
            QVERIFY(startCompatibilitySwitch(f, state));
        } else {
            if (rebuild == "decode") {
                state.applyDecodeMode(VideoDecodeMode::Cpu);
            } else {
                state.sharedContext()->pipeline.hardware = false;
                state.applyEnhanceMode(EnhanceMode::Efficiency);
            }
            QVERIFY(f.waitForLog("VIDEO_PIPELINE_RECREATE"));
            state.context().pipeline.videoController->registerTexture();
        }
        // The first player and its replacement. From here on f.player() is the replacement, so the
        // calls checked below are those made on it alone.
        QCOMPARE(f.factory->players().size(), 2);
        QVERIFY2(f.waitForLog(done), qPrintable(f.logLines().join('\n')));
        QCoreApplication::processEvents();

        // The shortest form writes 40.0 as "40" and 0.0 as "0", which is how the fake records the
        // calls.
        const QString volumeText = QString::number(volume, 'g', QLocale::FloatingPointShortest);
        // The list holds the same text twice. Comparing the whole list also rules out a different
        // volume set in between, which a check for mere presence would miss.
        QCOMPARE(f.player().callsStartingWith("set volume="), QStringList(2, "set volume=" + volumeText));
        QVERIFY(f.player().calls().contains("set speed=1.5"));
        QCOMPARE(state.context().ui->copies().ui.volume, volume);
        QCOMPARE(state.context().ui->copies().ui.playbackSpeed, 1.5);
        QCOMPARE(state.viewer().lastAudibleVolume, 40.0);
        // Every such line is checked, not just the last, so a wrong speed or a volume of 100 fails
        // the test even if it was corrected afterwards.
        for (const QString &line : f.logLinesStartingWith("PLAYBACK_PREFS_APPLIED"))
            QVERIFY2(line.contains(" speed=1.5") && !line.contains("volume=100"), qPrintable(line));
    }

    // The first-frame watch ran out: a fault of the video output only when
    // something of the stream has arrived; with nothing at all, the open
    // timeout and its retry are in charge.
    void firstFrameTimeout_data()
    {
        QTest::addColumn<QString>("arrived");
        QTest::addColumn<bool>("fault");
        QTest::newRow("nothing from the network") << "" << false;
        QTest::newRow("video parameters") << "params" << true;
        QTest::newRow("cached data") << "cache" << true;
    }
    void firstFrameTimeout()
    {
        QFETCH(QString, arrived);
        QFETCH(bool, fault);
        SessionFixture f;
        PlayerViewState &state = f.openFirst(episode("第1集"));
        QVERIFY(f.waitForLog(kOpenOk));
        // Waits until the streams have seen the file start, so that what is emitted next counts as
        // coming from this file.
        QTRY_VERIFY(!f.player().streams().awaitingFile());
        if (arrived == "params")
            f.player().emitProperty("video-params", QVariantMap{{"w", 1280}, {"h", 720}, {"pixelformat", "yuv420p"}});
        if (arrived == "cache")
            f.player().emitProperty("demuxer-cache-time", 2.5);
        // Called directly instead of through its timer, so no virtual time passes and the open
        // timeout cannot fire in the same test.
        state.onFirstFrameTimeout();
        QCOMPARE(state.probe().recentVideoOutputError, fault);
        // Exactly one of the two lines may appear: either the timeout is set aside for want of
        // data, or the first probe is scheduled, with none of its five runs used yet.
        QCOMPARE(f.logLines().contains("VIDEO_FIRST_FRAME_TIMEOUT_IGNORED no-data=true"), !fault);
        QCOMPARE(f.logLines().contains("VIDEO_FALLBACK_PROBE_SCHEDULE reason=first-frame-timeout delay=600ms attempts=0/5"),
                 fault);
    }

    // The failure shown before a compatibility reopen stays until the
    // reopened file plays, not until the reopen was accepted.
    void errorStaysUntilTheReopenPlays()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        setPlaying(state, "1080P", 1920, 1080);
        // The error is written straight into the UI state, without a failure of the player, so no
        // retry is started that would replace the reopen under test.
        state.updatePlayerUiState({.playbackError = ErrorChange::to("HTTP error 403 Forbidden")});
        QVERIFY(startCompatibilitySwitch(f, state));
        QVERIFY(f.waitForLog("VIDEO_FALLBACK_OPEN_OK"));
        // At this point the reopen has been accepted but has not shown a position, and the old
        // error must still be there.
        QCOMPARE(state.context().ui->copies().lastError(), std::optional<QString>("HTTP error 403 Forbidden"));
        QTRY_VERIFY(!f.player().streams().awaitingFile());
        f.player().emitProperty("pause", false);
        f.player().emitProperty("core-idle", false);
        // Running and no longer idle is not yet enough; the first position above zero, 0.5 s here,
        // is what clears the error.
        QVERIFY(state.context().ui->copies().lastError());
        f.player().emitProperty("time-pos", 0.5);
        QCOMPARE(state.context().ui->copies().lastError(), std::nullopt);
    }

    // A reopen of the same source (here the compatibility fallback's) is
    // watched by the open timeout like any open: a file that sends nothing
    // ends in the retry 20 s on, not in an endless spinner.
    void compatibilityReopenIsWatched()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        setPlaying(state, "1080P", 1920, 1080);
        // A seen position spares an open from the timeout. Setting one first shows that the reopen
        // starts without it, since otherwise the timeout further down could not fire.
        f.player().emitProperty("time-pos", 30.0);
        QVERIFY(state.progress().positionSeen());
        QVERIFY(startCompatibilitySwitch(f, state));
        // The restore of 30 s takes its tries.
        for (int i = 0; i < 10 && !f.logLines().contains("VIDEO_FALLBACK_OPEN_OK quality=1080P"); ++i) {
            // Up to ten rounds of 300 ms, 3 s in all, so the restore can finish without using up
            // the 20 s of the open timeout.
            QCoreApplication::processEvents();
            f.time.advance(300ms);
        }
        QVERIFY(f.logLines().contains("VIDEO_FALLBACK_OPEN_OK quality=1080P"));
        QTRY_VERIFY(!f.player().streams().awaitingFile());
        QVERIFY(state.recovery().openTimeoutArmed());
        f.time.advance(20s);
        QVERIFY(f.logLines().contains("OPEN_TIMEOUT key=v42|line1|第1集"));
        QVERIFY(f.logLines().contains("OPEN_FAILURE_RETRY key=v42|line1|第1集|open-retry-1 quality=1080P"));
    }

    // A stall in the middle of play ends in the retry at the first check,
    // 20 s on, whether the cache can be read or not.
    void midPlayStallEndsWithin30Seconds_data()
    {
        QTest::addColumn<QString>("cache");
        // With an empty text the property is never set on the fake, so the check finds no cache
        // value to read.
        QTest::newRow("cache unreadable") << "";
        // The value stays at 1.5 for the whole test, so the check sees no growth.
        QTest::newRow("cache stuck") << "1.5";
    }
    void midPlayStallEndsWithin30Seconds()
    {
        QFETCH(QString, cache);
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        setPlaying(state, "1080P", 1920, 1080);
        awaitTask(f.player().play());
        f.player().emitProperty("pause", false);
        f.player().emitProperty("core-idle", false);
        f.player().emitProperty("time-pos", 30.0);
        if (!cache.isEmpty())
            f.player().setPropertyValue("demuxer-cache-duration", cache);
        // Comes after a position of 30 s with playback running, which makes this a stall in
        // mid-play rather than a slow open.
        f.player().emitProperty("paused-for-cache", true);
        QVERIFY(state.recovery().stallWatchArmed());
        f.time.advance(20s);
        // The clock has already moved the full 20 s; the event loop is turned here so that the
        // outcome of the check can arrive. No further virtual time is given, so a second check
        // could not make the test pass.
        QTRY_VERIFY(!f.logLinesStartingWith("BUFFERING_STALL").isEmpty());
        QVERIFY(f.logLines().contains("OPEN_FAILURE_RETRY key=v42|line1|第1集|open-retry-1 quality=1080P"));
    }

    void openTimeoutSparesAStreamThatPlayed()
    {
        SessionFixture f;
        f.openFirst(episode("第1集"));
        QVERIFY(f.waitForLog(kOpenOk));
        f.player().emitProperty("time-pos", 1.2);
        // Back at 0 the position looks like that of an open which never started. What counts is
        // that one was seen before, so even 21 s bring no timeout.
        f.player().emitProperty("time-pos", 0.0);
        f.time.advance(21s);
        QVERIFY(f.logLinesStartingWith("OPEN_TIMEOUT").isEmpty());
    }

    void restore_data()
    {
        QTest::addColumn<int>("targetMs");
        QTest::addColumn<double>("viewerAt");
        QTest::addColumn<QString>("ending");
        // The minimum itself is excluded: a target of exactly 3000 ms is skipped, and 3001 ms is
        // the smallest that is restored.
        QTest::newRow("3.000 s skipped") << 3000 << 0.0 << "PLAYBACK_POSITION_RESTORE_SKIP reason=t target=3000ms below-min=true";
        QTest::newRow("3.001 s restored") << 3001 << 3.0 << "PLAYBACK_POSITION_RESTORE_OK reason=t attempt=3/4 target=3001ms current=3000ms";
        // The viewer is at 50 s while the target is 100 s. That is taken for a seek of their own,
        // and the restore gives up at its second attempt instead of pulling them away.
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
        // Forgets the calls made while opening, so that a seek found at the end belongs to the
        // restore.
        f.player().clearCalls();
        const QString key = *state.context().openKey;
        state.recovery().restorePlaybackPosition(key, std::chrono::milliseconds(targetMs), "t");
        // The position is reported by hand after the restore has begun, so its attempts meet the
        // value of the row and not the result of their own seeks.
        f.player().emitProperty("time-pos", viewerAt);
        for (int i = 0; i < 4; ++i)
            f.time.advance(1200ms);
        const QStringList lines = f.logLinesStartingWith("PLAYBACK_POSITION_RESTORE_");
        // value() gives an empty string for an index out of range, so a log without restore lines
        // fails the comparison instead of aborting on a bad index.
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
        // The fake's output shows no picture: the compatibility reopen of
        // the fallback probe would be a new open, watched afresh.
        state.sharedContext()->compatibility = true;
        f.player().emitProperty("pause", false);
        f.player().emitProperty("time-pos", 12.0);
        // The starting level is in place before the watch is armed, so the first check has 1.0 to
        // compare with.
        f.player().setPropertyValue("demuxer-cache-duration", "1.0");
        f.player().emitProperty("core-idle", false);
        QVERIFY(!state.notifiers()->flags().buffering);
        f.player().emitProperty("paused-for-cache", true);
        QVERIFY(state.recovery().stallWatchArmed());
        // This row's cache does not grow at all, which would otherwise be a stall; the pause alone
        // has to prevent it.
        if (pausedMeanwhile)
            state.updatePlaybackFlags(false, std::nullopt, std::nullopt);
        double cache = 1.0;
        for (int check = 0; check < 3; ++check) {
            cache += growth;
            // Set before the clock moves, so the check due at 20 s reads the new level. A growth
            // of 0.25 gives 1.25, 1.5 and 1.75, which are exact in binary, so the limit is met
            // precisely and not missed by rounding.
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
        // Set before playback starts, so the pointer is already resting there when the delay for
        // hiding begins.
        state.controls()->setPointerOnControls(pointerOnControls);
        test::awaitTask(f.player().play());
        f.player().emitProperty("pause", false);
        f.player().emitProperty("core-idle", false);
        QVERIFY(state.notifiers()->flags().playing && !state.notifiers()->flags().buffering);
        // One millisecond short of 2.5 s the controls must still show in both rows; the next
        // millisecond decides.
        f.time.advance(2499ms);
        QVERIFY(state.notifiers()->controlsVisible());
        f.time.advance(1ms);
        // The flag is also the expected result: the controls stay visible exactly when the pointer
        // rests on them.
        QCOMPARE(state.notifiers()->controlsVisible(), pointerOnControls);
    }
};

// Runs the tests under a QCoreApplication, without a window system. The moc output is included
// below because the Q_OBJECT class is declared in a .cpp and not in a header.
QTEST_GUILESS_MAIN(TestPlaybackRecovery)
#include "tst_playback_recovery.moc"
