// The player's events on the fake player and virtual time: the word tests
// with real Linux log lines, repeated mpv lines, the intro rule and skip, and
// the audio-output recovery against an output that never comes back.
#include "SessionTestSupport.h"
#include "MpvCaptures.h"
#include "PlayingSession.h"

#include "playback/session/FailureText.h"
#include "playback/session/MpvMessageReader.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "time/Clock.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// The series skips a 90 s intro, and the video of its open plays.
void playWithIntroOf90Seconds(SessionFixture &f, PlayerViewState &state)
{
    IntroSkipSetting setting;
    setting.enabled = true;
    setting.seconds = 90;
    state.updatePlayerUiState({.introSkip = setting});
    f.player().emitProperty("paused-for-cache", false);
    f.player().emitProperty("core-idle", false);
}

} // namespace

class TestPlayerEvents : public QObject {
    Q_OBJECT
private slots:
    void wordTests_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("openFailure");
        QTest::addColumn<bool>("videoOutput");
        QTest::addColumn<bool>("videoStream");
        QTest::addColumn<bool>("audio");
        QTest::newRow("refused open") << "stream" << "error"
                                      << "Failed to open http://127.0.0.1:9/video/ep1.m3u8?sign=x." << true << false
                                      << false << false;
        QTest::newRow("audio device") << "cplayer" << "error"
                                      << "Could not open/initialize audio device -> no sound." << false << false
                                      << false << true;
        QTest::newRow("open with audio device") << "ao" << "error"
                                                << "Failed to open audio device pulse" << false << false << false
                                                << true;
        QTest::newRow("codec") << "vd" << "error" << "Could not open codec." << false << false << false << false;
        QTest::newRow("hwdec") << "vd" << "error" << "Failed to initialize hwdec vaapi" << false << true << true
                               << false;
        // libmpv here knows no Windows decoder and decodes in software: the
        // hwdec watch's case, not a broken video output. Any decoder libmpv
        // does not know is probed and left the same way.
        QTest::newRow("windows decoder on this system") << "vd" << "warn" << "Unsupported hwdec: d3d11va-copy" << false
                                                        << false << true << false;
        QTest::newRow("another unsupported hwdec") << "vd" << "warn" << "Unsupported hwdec: vaapi" << false << false
                                                   << true << false;
        QTest::newRow("vo") << "vo/gpu" << "error" << "Failed to create a render context" << false << true << true
                            << false;
        QTest::newRow("tcp refused") << "ffmpeg" << "error" << "tcp: Connection to tcp://127.0.0.1:9 failed"
                                     << false << false << false << false;
        QTest::newRow("no failure word") << "cplayer" << "info" << "VO: [libmpv] 640x360 yuv420p" << false << false
                                         << false << false;
    }
    void wordTests()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, level);
        QFETCH(QString, text);
        QFETCH(bool, openFailure);
        QCOMPARE(isOpenFailureText(text), openFailure);
        QFETCH(bool, videoOutput);
        QFETCH(bool, videoStream);
        QFETCH(bool, audio);
        MpvMessageReader reader;
        QCOMPARE(reader.read(media::LogMessage{prefix, level, text}, {}) == MpvMessageMeaning::VideoOutputFault,
                 videoOutput);
        QCOMPARE(isVideoStreamErrorText(text), videoStream);
        QCOMPARE(isAudioOutputErrorText(text), audio);
    }

    void repeatedLinesAreCounted()
    {
        SessionFixture f;
        f.start(episode(QStringLiteral("第1集")));
        for (int i = 0; i < 121; ++i)
            f.player().emitLog("demux", "warn", "  Invalid packet at https://cdn.example.test/a.ts?k=1  ");
        f.player().emitLog("demux", "warn", "something else");
        QVERIFY(f.waitForLog("mpv[demux/warn] something else"));
        QCOMPARE(f.logLinesStartingWith("mpv[demux/warn] Invalid packet"),
                 QStringList{"mpv[demux/warn] Invalid packet at https://cdn.example.test/a.ts?<redacted>"});
        QCOMPARE(f.logLinesStartingWith("MPV_LOG_REPEAT"),
                 (QStringList{"MPV_LOG_REPEAT x50 Invalid packet at https://cdn.example.test/a.ts?<redacted>",
                              "MPV_LOG_REPEAT x100 Invalid packet at https://cdn.example.test/a.ts?<redacted>",
                              "MPV_LOG_REPEAT_END x120"}));
    }

    // libmpv's probes of the hardware decoders this system lacks, in each
    // decoding mode (as libmpv printed them here), followed by software
    // decoding: logged, but neither a video-output fault nor an error for
    // the viewer.
    void decoderProbeIsNoFault_data()
    {
        QTest::addColumn<QString>("capture");
        for (const char *mode : {"auto-safe", "auto-copy", "d3d11va-copy", "d3d11va-copy-hls", "d3d11va", "dxva2-copy",
                                 "dxva2"})
            QTest::newRow(mode) << QStringLiteral("decode-") + QLatin1String(mode);
    }
    void decoderProbeIsNoFault()
    {
        QFETCH(QString, capture);
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        setPlaying(state, QStringLiteral("1080P"), 1920, 1080);
        f.player().replayCapture(capture);
        f.time.advance(700ms);
        QVERIFY(!state.probe().recentVideoOutputError);
        QVERIFY(f.logLinesStartingWith("VIDEO_FALLBACK_PROBE").isEmpty());
        QCOMPARE(state.context().ui->copies().lastError(), std::nullopt);
        QVERIFY(!state.notifiers()->toast().message.startsWith(QStringLiteral("播放失败")));
        for (const media::LogMessage &m : capturedMpvMessages(capture))
            QVERIFY(f.logLines().contains(QStringLiteral("mpv[%1/%2] %3").arg(m.prefix, m.level, m.text)));
    }

    // The probe of the open before ended with its file: a codec that fails
    // in the next open is shown.
    void codecFailureAfterTheProbesOpenIsShown()
    {
        SessionFixture f;
        PlayerViewState &state = f.openFirst(episode(QStringLiteral("第1集")));
        QVERIFY(f.waitForLog("open ok"));
        setPlaying(state, QStringLiteral("1080P"), 1920, 1080);
        const QList<media::LogMessage> probe = capturedMpvMessages(QStringLiteral("decode-auto-copy"));
        // The probe of this file, cut off before its codec failed.
        for (const media::LogMessage &m : probe) {
            if (m.text.startsWith(QLatin1String("Could not open codec")))
                break;
            f.player().emitLog(m.prefix, m.level, m.text);
        }
        f.switchTo(episode(QStringLiteral("第2集")));
        QVERIFY(QTest::qWaitFor([&] { return f.sources->waiting(); }, 10000));
        f.sources->release();
        QVERIFY(f.waitForLog("open ok", 2));
        for (const media::LogMessage &m : probe) {
            if (m.text.startsWith(QLatin1String("Could not open codec")))
                f.player().emitLog(m.prefix, m.level, m.text);
        }
        QVERIFY(f.waitForLog("ERROR Could not open codec."));
        QCOMPARE(state.context().ui->copies().lastError(), std::optional<QString>("Could not open codec."));
        QCOMPARE(state.notifiers()->toast().message, QStringLiteral("播放失败：Could not open codec."));
    }

    void errorIsShownAndLogged()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        f.player().emitLog("vd", "error", "Could not open codec.");
        QVERIFY(f.waitForLog("ERROR Could not open codec."));
        QCOMPARE(state.context().ui->copies().lastError(), std::optional<QString>("Could not open codec."));
        QVERIFY(!state.probe().recentVideoOutputError);
    }

    void introRule_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("resume");
        QTest::addColumn<bool>("skip");
        QTest::newRow("start of a long episode") << true << 90 << 1440 << 0 << 0 << true;
        QTest::newRow("off") << false << 90 << 1440 << 0 << 0 << false;
        QTest::newRow("zero seconds") << true << 0 << 1440 << 0 << 0 << false;
        QTest::newRow("duration unknown") << true << 90 << 0 << 3 << 0 << true;
        QTest::newRow("100 s video") << true << 90 << 100 << 0 << 0 << false;
        QTest::newRow("just long enough") << true << 90 << 121 << 0 << 0 << true;
        QTest::newRow("past 15 s") << true << 90 << 1440 << 16 << 0 << false;
        QTest::newRow("at 15 s") << true << 90 << 1440 << 15 << 0 << true;
        QTest::newRow("resume at 200 s") << true << 90 << 1440 << 0 << 200 << false;
        QTest::newRow("resume at 135 s") << true << 90 << 1440 << 0 << 135 << true;
    }
    void introRule()
    {
        QFETCH(bool, enabled);
        QFETCH(int, seconds);
        QFETCH(int, duration);
        QFETCH(int, position);
        QFETCH(int, resume);
        IntroSkipSetting setting;
        setting.enabled = enabled;
        setting.seconds = seconds;
        QFETCH(bool, skip);
        QCOMPARE(PlayerEvents::shouldAutoSkipIntro(duration, position, resume, setting), skip);
    }

    void automaticSkipSeeksOnce()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        playWithIntroOf90Seconds(f, state);
        f.player().emitProperty("duration", 1440.0);
        f.player().emitProperty("time-pos", 1.0);
        QVERIFY(f.waitForLog("INTRO_SKIP_SEEK automatic=true seconds=90"));
        QVERIFY(f.waitForLog("ui 已自动跳过片头 01:30"));
        f.player().emitProperty("time-pos", 2.0);
        f.player().emitProperty("time-pos", 3.0);
        QTest::qWait(0);
        QCOMPARE(f.logLinesStartingWith("INTRO_SKIP_SEEK ").size(), 1);
        QVERIFY(state.playerEvents().fields().introSkipDone);
    }

    // A quality switch or a retry that takes over while the seek is on its
    // way may reopen the stream before the intro's end: the skip is not
    // counted as made, and the next tick near the start runs it again.
    void aSkipOvertakenByAnotherKeyIsTriedAgain()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        playWithIntroOf90Seconds(f, state);
        f.player().holdReplies(true);
        f.player().emitProperty("duration", 1440.0);
        QTRY_COMPARE(f.player().callsStartingWith("command seek").size(), 1);
        state.sharedContext()->openKey = QStringLiteral("v42|line1|第1集|quality|720P|http://127.0.0.1:9/720.m3u8");
        f.player().releaseReplies();
        QVERIFY(f.waitForLog("INTRO_SKIP_SEEK automatic=true seconds=90"));
        QTRY_VERIFY(!state.playerEvents().fields().introSkipInFlight);
        QVERIFY(!state.playerEvents().fields().introSkipDone);

        f.player().emitProperty("time-pos", 2.0);
        QTRY_COMPARE(f.logLinesStartingWith("INTRO_SKIP_SEEK ").size(), 2);
        QTRY_VERIFY(state.playerEvents().fields().introSkipDone);
    }

    void manualSkipOfShortVideo()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        f.player().emitProperty("duration", 100.0);
        IntroSkipSetting setting;
        setting.enabled = true;
        setting.seconds = 90;
        state.updatePlayerUiState({.introSkip = setting});
        f.player().emitProperty("time-pos", 1.0);
        state.skipIntro();
        QVERIFY(f.waitForLog("INTRO_SKIP_SHORT duration=100 seconds=90 automatic=false"));
        QVERIFY(f.logLines().contains("ui 当前视频太短，已忽略片头跳过"));
        // The automatic skip never ran (100 <= 90 + 30).
        QVERIFY(f.logLinesStartingWith("INTRO_SKIP_SEEK").isEmpty());
    }

    // Without a player (its creation failed) the viewer's skip fails in the
    // program's own words.
    void skipWithoutPlayerFails()
    {
        SessionFixture f;
        f.factory->failNext(AppError(QStringLiteral("libmpv 初始化失败")));
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        QVERIFY(!state.context().pipeline.player);
        IntroSkipSetting setting;
        setting.enabled = true;
        setting.seconds = 90;
        state.updatePlayerUiState({.introSkip = setting});
        state.skipIntro();
        QVERIFY(f.waitForLog("INTRO_SKIP_SEEK_ERROR 播放器未就绪"));
        QVERIFY(f.waitForLog("ui 跳过片头失败：播放器未就绪"));
    }

    void audioRecoveryGivesUpAfterThreeTries()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        // "ao-reload" succeeds but no output comes back.
        f.player().setPropertyValue("current-ao", "");
        f.player().emitLog("cplayer", "error", "Could not open/initialize audio device -> no sound.");
        f.time.advance(1ms);
        QVERIFY(f.waitForLog("AUDIO_OUTPUT_RECOVERY_ERROR reason=stream-error "));
        f.time.advance(2000ms);
        QVERIFY(f.waitForLog("AUDIO_OUTPUT_RECOVERY_ERROR reason=stream-error-retry "));
        f.time.advance(2000ms);
        QVERIFY(f.waitForLog("AUDIO_OUTPUT_RECOVERY_GIVE_UP reason=stream-error-retry-retry-retry attempts=3 "));
        QCOMPARE(f.logLinesStartingWith("AUDIO_OUTPUT_RECOVERY_SCHEDULE").size(), 3);
        QVERIFY(f.logLinesStartingWith("AUDIO_OUTPUT_RECOVERY_SCHEDULE")[1].contains("attempt=2/3 delay=2000ms"));
        QCOMPARE(state.context().ui->copies().statusMessage, QStringLiteral("音频设备不可用，请检查系统输出设备"));
    }

    void audioRecoveryOk()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        f.player().setPropertyValue("current-ao", "null");
        f.player().emitLog("cplayer", "error", "Could not open/initialize audio device -> no sound.");
        f.time.advance(1ms);
        QVERIFY(f.waitForLog("AUDIO_OUTPUT_RECOVERY_OK reason=stream-error"));
        QCOMPARE(state.probe().audioRecoveryAttempts, 0);
        QCOMPARE(state.context().ui->copies().lastError(), std::nullopt);
    }

    // A try waits at most 10 s for the video output's texture; one that does
    // not come in time fails the try, and the next one goes ahead once it is there.
    void audioRecoveryWaitsForTheVideoOutput()
    {
        SessionFixture f;
        PlayerViewState &state = f.create(episode(QStringLiteral("第1集")));
        state.initPlayer();
        f.player().setPropertyValue("current-ao", "null");
        f.player().emitLog("cplayer", "error", "Could not open/initialize audio device -> no sound.");
        f.time.advance(1ms);
        f.time.advance(9000ms);
        QCOMPARE(f.logLinesStartingWith("AUDIO_OUTPUT_RECOVERY_").size(), 1);
        f.time.advance(1000ms);
        QVERIFY(f.waitForLog("AUDIO_OUTPUT_RECOVERY_ERROR reason=stream-error 视频输出未就绪"));
        QVERIFY(f.waitForLog("AUDIO_OUTPUT_RECOVERY_SCHEDULE reason=stream-error-retry attempt=2/3 delay=2000ms"));
        state.context().pipeline.videoController->registerTexture();
        f.time.advance(2000ms);
        QVERIFY(f.waitForLog("AUDIO_OUTPUT_RECOVERY_OK reason=stream-error-retry"));
        QCOMPARE(state.probe().audioRecoveryAttempts, 0);
    }

    void audioFailureIsNoPlaybackFailure()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        f.player().setPropertyValue("current-ao", "");
        f.player().emitLog("cplayer", "error", "Could not open/initialize audio device -> no sound.");
        QVERIFY(f.waitForLog("AUDIO_OUTPUT_RECOVERY_SCHEDULE reason=stream-error attempt=1/3 delay=0ms"));
        QCOMPARE(state.context().ui->copies().lastError(), std::nullopt);
        QVERIFY(!state.context().ui->copies().statusMessage.startsWith(QStringLiteral("播放失败")));
        QVERIFY(!state.probe().recentVideoOutputError);
    }

    // The first real video track gives the quality menu's line; the time
    // since the open started is written once per open.
    void tracksGiveTheVideoLine()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        state.sharedContext()->openStartedAt = Clock::instance().monotonic();
        f.time.advance(1500ms);
        media::TrackList none;
        none.video = {media::MediaTrack{.type = QStringLiteral("video"), .id = QStringLiteral("no")}};
        state.playerEvents().onTracks(none);
        QVERIFY(f.waitForLog("tracks video=empty raw="));
        QVERIFY(f.logLinesStartingWith("FIRST_TRACK_MS ").isEmpty());

        media::TrackList tracks;
        tracks.video = {media::MediaTrack{.type = QStringLiteral("video"), .id = QStringLiteral("auto")},
                        media::MediaTrack{.type = QStringLiteral("video"),
                                          .id = QStringLiteral("1"),
                                          .codec = QStringLiteral("h264"),
                                          .width = 1920,
                                          .height = 1080,
                                          .fps = 23.976}};
        state.playerEvents().onTracks(tracks);
        state.playerEvents().onTracks(tracks);
        QCOMPARE(state.notifiers()->uiState().videoTrackInfo, QStringLiteral("h264 / 1920x1080 / 23.98fps"));
        QCOMPARE(f.logLinesStartingWith("tracks video codec=h264 size=1920x1080 fps=23.976").size(), 2);
        QCOMPARE(f.logLinesStartingWith("FIRST_TRACK_MS "), QStringList{"FIRST_TRACK_MS 1500"});

        media::TrackList bare;
        bare.video = {media::MediaTrack{.type = QStringLiteral("video"), .id = QStringLiteral("2")}};
        state.playerEvents().onTracks(bare);
        QCOMPARE(state.notifiers()->uiState().videoTrackInfo, QStringLiteral("unknown-codec / 0x0 / -fps"));
        QVERIFY(f.logLines().contains("tracks video codec=unknown-codec size=0x0 fps=null"));
    }

    // A 4K picture is handed to the watch page once and turns picture
    // enhancement off.
    void aUhdPictureReachesTheViewAndTheEnhancementRule()
    {
        SessionFixture f;
        QList<QSizeF> sizes;
        f.videoSizeChanged = [&sizes](QSizeF s) { sizes << s; };
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        state.updatePlayerUiState({.enhanceMode = EnhanceMode::Quality});
        const QVariantMap params{{"w", 3840}, {"h", 2160}, {"pixelformat", "yuv420p10"}};
        f.player().emitProperty("video-params", params);
        f.player().emitProperty("video-params", params);
        QCOMPARE(sizes, QList<QSizeF>{QSizeF(3840, 2160)});
        QVERIFY(f.waitForLog("ENHANCE_AUTO_OFF 4k=true video=3840x2160 quality="));
        QCOMPARE(f.logLinesStartingWith("videoParams ").size(), 1);
        QCOMPARE(f.logLinesStartingWith("ENHANCE_AUTO_OFF ").size(), 1);
        QCOMPARE(state.notifiers()->uiState().enhanceMode, EnhanceMode::Off);
        QVERIFY(f.logLines().contains("ui 4K 分辨率下已禁用画质增强"));
    }

    void volumeNearTheSameIsIgnored()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        state.playerEvents().onPlayerVolume(74.95);
        QCOMPARE(state.context().ui->copies().ui.volume, 75.0);
        state.playerEvents().onPlayerVolume(40.0);
        QCOMPARE(state.context().ui->copies().ui.volume, 40.0);
        QCOMPARE(state.viewer().lastAudibleVolume, 40.0);
    }
};

QTEST_MAIN(TestPlayerEvents)
#include "tst_player_events.moc"
