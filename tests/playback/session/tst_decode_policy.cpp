// Decoding on the fake player and virtual time: the viewer's mode applied
// live or by a rebuilt pipeline, and the repair of a fall-back to software
// decoding ("hwdec-current" reports "no", as it always does under Xvfb).
#include "PlayingSession.h"

#include "playback/session/DecodePolicy.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

// Each test starts a session on the fixture's fake player, pushes property changes into it and
// moves virtual time by hand, then reads the outcome from the log, the player's recorded calls and
// the session's state. A started session is not yet a playing one: the tests that need a video
// call setPlaying() for that.
class TestDecodePolicy : public QObject {
    Q_OBJECT
private slots:
    // The rows differ only in how the chain ends once the alternate decoder has failed too: 1080P
    // is left to the frame-drop guard, 4K steps down one quality.
    void fallbackChain_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("last");
        QTest::newRow("1080p: recorded for the guard")
            << "1080P" << 1920 << 1080 << "HWDEC_FALLBACK_RECORDED non-4k quality=1080P 交由掉帧守卫";
        QTest::newRow("4K: one quality down") << "4K" << 3840 << 2160 << "HWDEC_FALLBACK_QUALITY_DOWN from=4K to=1080P";
    }
    // Walks the chain in order: a check that finds nothing playing, a first confirmation that
    // switches the decoder, and a second one that ends as the row says. Each stage depends on the
    // state the one before left behind.
    void fallbackChain()
    {
        QFETCH(QString, label);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QString, last);
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        f.player().setPropertyValue(QStringLiteral("hwdec-current"), QStringLiteral("no"));

        // Still loading: the check comes back every 3 s until the video plays.
        f.player().emitProperty(QStringLiteral("hwdec-current"), QStringLiteral("no"));
        QVERIFY(f.waitForLog("HWDEC_CURRENT value=no prev=(unknown) intent=auto-safe"));
        f.time.advance(3s);
        // After a full 3 s the timer is active again and nothing is confirmed, so the check put
        // itself off instead of judging a video that is not yet running.
        QVERIFY(state.decode().hwdecCheckTimer.isActive());
        QVERIFY(f.logLinesStartingWith("HWDEC_FALLBACK_CONFIRMED").isEmpty());

        // The list holds a 1080P entry below 4K, which is the step the second row takes.
        setPlaying(state, label, width, height, {label, QStringLiteral("1080P"), QStringLiteral("720P")});
        f.time.advance(3s);
        QVERIFY(f.waitForLog(QStringLiteral("HWDEC_FALLBACK_CONFIRMED intent=auto-safe quality=%1 video=%2x%3")
                                 .arg(label)
                                 .arg(width)
                                 .arg(height)));
        QVERIFY(f.waitForLog("HWDEC_FALLBACK_ALT_SWITCH from=auto-safe to=d3d11va-copy"));
        QVERIFY(f.player().calls().contains("set hwdec=d3d11va-copy"));
        // The pipeline must remember the new decoder as its intent: the next confirmation logs
        // intent=d3d11va-copy from it, no longer auto-safe.
        QCOMPARE(state.context().pipeline.hwdec, QStringLiteral("d3d11va-copy"));

        // The alternative decodes in software too: confirmed again, and the
        // alternate step is not tried twice in an episode.
        f.time.advance(3s);
        QVERIFY(f.waitForLog("HWDEC_FALLBACK_CONFIRMED intent=d3d11va-copy"));
        QVERIFY(f.waitForLog(last));
        QCOMPARE(f.logLinesStartingWith("HWDEC_FALLBACK_ALT_SWITCH").size(), 1);
        // Only the step down in quality counts as an action of the performance guard. It is noted
        // there and starts a cool-down of 2 ticks; for 1080P the guard's state stays untouched.
        const bool uhd = label == QLatin1String("4K");
        QCOMPARE(state.perfGuard().perfActionsTaken, uhd ? QStringList{"quality-down"} : QStringList{});
        QCOMPARE(state.perfGuard().perfCooldownTicks, uhd ? 2 : 0);
        if (uhd)
            QVERIFY(f.waitForLog("ui 硬件解码不可用，正在自动切换 1080P..."));
        // The chain wrote a full snapshot of the playback properties.
        QVERIFY(f.waitForLog("PERF_SNAPSHOT reason=hwdec-fallback"));
    }

    // Software decoding is what compatibility mode asks for, so the same report that starts the
    // chain elsewhere leads to a log line and no switch.
    void softwareDecodingInCompatibilityModeIsOnlyRecorded()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        setPlaying(state, QStringLiteral("1080P"), 1920, 1080);
        // Set directly on the shared context after playback began, which avoids the pipeline
        // rebuild that choosing cpu would bring. The recorded calls are cleared next, so a "set
        // hwdec=" found at the end could only come from the check.
        state.sharedContext()->compatibility = true;
        f.player().clearCalls();
        f.player().setPropertyValue(QStringLiteral("hwdec-current"), QStringLiteral("no"));
        f.player().emitProperty(QStringLiteral("hwdec-current"), QStringLiteral("no"));
        f.time.advance(3s);
        QVERIFY(f.waitForLog("HWDEC_FALLBACK_OBSERVED mode=cpu record-only"));
        QVERIFY(f.player().callsStartingWith("set hwdec=").isEmpty());
    }

    // A report that names no decoder leaves the check armed, while one that names a hardware
    // decoder stops it at once, without waiting for the 3 s to pass.
    void hardwareDecodingDisarmsTheCheck()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        f.player().emitProperty(QStringLiteral("hwdec-current"), QStringLiteral(""));
        QVERIFY(f.waitForLog("HWDEC_CURRENT value=(none) prev=(unknown)"));
        QVERIFY(state.decode().hwdecCheckTimer.isActive());
        f.player().emitProperty(QStringLiteral("hwdec-current"), QStringLiteral("d3d11va"));
        QVERIFY(f.waitForLog("HWDEC_CURRENT value=d3d11va prev= intent=auto-safe"));
        QVERIFY(!state.decode().hwdecCheckTimer.isActive());
        // The same value again is no news.
        f.player().emitProperty(QStringLiteral("hwdec-current"), QStringLiteral(" d3d11va "));
        // The value is trimmed before it is compared, so the padded one equals the stored
        // "d3d11va". The two lines are those for (none) and for d3d11va.
        QCOMPARE(f.logLinesStartingWith("HWDEC_CURRENT").size(), 2);
    }

    // Auto is already in force after the start. The message is awaited first, so the missing
    // policy line is looked for only once the request has had its effect.
    void theModeInForceOnlySaysSo()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        state.applyDecodeMode(VideoDecodeMode::Auto);
        QVERIFY(f.waitForLog(QStringLiteral("ui 解码配置已是 ") + videoDecodeModeLabel(VideoDecodeMode::Auto)));
        QVERIFY(f.logLinesStartingWith("VIDEO_PIPELINE_POLICY").isEmpty());
    }

    // Without setPlaying() there is no active source to reload. The choice is still worked into a
    // policy and published to the interface state, so the next open finds it.
    void beforeAnythingPlaysTheModeWaitsForTheNextVideo()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        state.applyDecodeMode(VideoDecodeMode::Gpu);
        QVERIFY(f.waitForLog("VIDEO_PIPELINE_POLICY reason=decode-mode quality=HLS HEVC decodeMode=gpu "
                             "compatibility=false hardware=true hwdec=d3d11va-copy"));
        QVERIFY(f.waitForLog(QStringLiteral("ui 已切换为 ") + videoDecodeModeLabel(VideoDecodeMode::Gpu)
                             + QStringLiteral("，下次打开视频生效")));
        QVERIFY(f.waitForLog("VIDEO_DECODE_MODE_APPLY active-source=false mode=gpu"));
        QCOMPARE(state.notifiers()->uiState().decodeMode, VideoDecodeMode::Gpu);
    }

    void betweenHardwareModesTheSwitchIsLive()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        setPlaying(state, QStringLiteral("720P"), 1280, 720);
        state.applyDecodeMode(VideoDecodeMode::AutoCopy);
        QVERIFY(f.waitForLog("VIDEO_DECODE_MODE_RELOAD mode=autoCopy quality=720P position=0ms"));
        QVERIFY(f.waitForLog("VIDEO_DECODE_MODE_HOTSWAP_OK mode=autoCopy"));
        // Still the first player, with just its hwdec property changed and no second loadfile: the
        // video stays open throughout.
        QCOMPARE(f.factory->players().size(), 1);
        QVERIFY(f.player().calls().contains("set hwdec=auto-copy"));
        QVERIFY(f.player().callsStartingWith("command loadfile").isEmpty());
        // The picture's size survives the reset of the probes.
        QCOMPARE(state.probe().videoWidth, 1280);
    }

    // The viewer picks cpu while an open is handing its file to the player:
    // the reload waits for the open, which finishes on its own player, and
    // then reloads what it opened.
    void aChangeDuringAnOpenWaitsForIt()
    {
        SessionFixture f;
        // Has to be set before start(), which begins the open this test interrupts.
        f.realOpening = true;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        FakeMediaPlayer &first = f.player();
        // Stops the open in the middle of its work on the player, at the call that touches the
        // volume. The waits below make sure the source was resolved and that call is really held
        // before the mode changes.
        first.holdOn(QStringLiteral("volume"));
        QVERIFY(QTest::qWaitFor([&] { return f.sources->waiting(); }, 10000));
        f.sources->release();
        QVERIFY(QTest::qWaitFor([&] { return first.heldReplies() > 0; }, 10000));
        state.applyDecodeMode(VideoDecodeMode::Cpu);
        QCoreApplication::processEvents();
        // The request was made and events were processed, yet no second player exists while the
        // first one's reply is outstanding.
        QCOMPARE(f.factory->players().size(), 1);
        first.releaseReplies();
        QVERIFY(f.waitForLog("open ok"));
        QVERIFY(f.waitForLog("VIDEO_PIPELINE_RECREATE reason=quality-policy-decode-mode"));
        // The controller is looked up after the rebuild was logged, so this reaches the one of the
        // new pipeline and not the old one's.
        state.context().pipeline.videoController->registerTexture();
        QVERIFY2(f.waitForLog("VIDEO_DECODE_MODE_RELOAD_OK mode=cpu"), qPrintable(f.logLines().join('\n')));
        const QStringList log = f.logLines();
        QVERIFY(f.logLinesStartingWith("OPEN_ERROR").isEmpty());
        // indexOf() with an expression matches whole entries, hence the trailing ".*". The space
        // before "mode" keeps the RELOAD_OK line from matching.
        QVERIFY(log.indexOf("open ok") < log.indexOf(QRegularExpression("^VIDEO_DECODE_MODE_RELOAD mode=cpu .*")));
        QCOMPARE(f.factory->players().size(), 2);
        QVERIFY(f.player().callsStartingWith("command loadfile")[0].contains("ep1.m3u8"));
    }

    // This ends at hwdec=auto-copy just like the live switch to autoCopy. What differs is the
    // hardware flag, true there and false here, and that change brings a second player and a fresh
    // loadfile.
    void toCpuThePipelineIsRebuiltAndReopened()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        setPlaying(state, QStringLiteral("720P"), 1280, 720);
        state.applyDecodeMode(VideoDecodeMode::Cpu);
        QVERIFY(f.waitForLog("VIDEO_PIPELINE_RECREATE reason=quality-policy-decode-mode hardware=false hwdec=auto-copy"));
        QCOMPARE(f.factory->players().size(), 2);
        state.context().pipeline.videoController->registerTexture();
        // The list must have an entry before the next line takes its first element.
        QVERIFY(QTest::qWaitFor([&] { return !f.player().callsStartingWith("command loadfile").isEmpty(); }, 10000));
        QVERIFY(f.player().callsStartingWith("command loadfile")[0].contains("720P.m3u8"));
        QVERIFY(f.waitForLog("VIDEO_DECODE_MODE_RELOAD_OK mode=cpu"));
        // Choosing cpu also turns compatibility on for the session and switches picture
        // enhancement off.
        QVERIFY(state.compatibility());
        QCOMPARE(state.notifiers()->uiState().enhanceMode, EnhanceMode::Off);
    }
};

QTEST_MAIN(TestDecodePolicy)
#include "tst_decode_policy.moc"
