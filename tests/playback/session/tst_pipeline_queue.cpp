// The pipeline's changes meeting each other on the fake player and virtual
// time: decoding choices that pile up, a fallback check during a reload, the
// viewer's enhancement during an open, a quality switch during a reload.
// Each runs in its own turn, and once the queue is idle the grid, the
// settings file and the player agree on the viewer's last choice.
#include "PlayingSession.h"

#include "playback/session/DecodeChoice.h"
#include "playback/session/DecodePolicy.h"
#include "playback/session/QualitySwitch.h"
#include "services/LoginDialogHook.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

bool idle(const PlayerViewState &state) { return !state.context().pipelineChanges.busy(); }

// What libmpv was last told to decode with, by the current player.
QString lastHwdec(FakeMediaPlayer &player)
{
    const QStringList sets = player.callsStartingWith(QStringLiteral("set hwdec="));
    return sets.isEmpty() ? QString() : sets.last().mid(QStringLiteral("set hwdec=").size());
}

QString savedDecodeMode(const SessionFixture &f)
{
    const auto json = QJsonDocument::fromJson(f.data.read(QStringLiteral("player_settings.json"))).object();
    return json.value(QStringLiteral("videoDecodeMode")).toString();
}

// The surface takes each new player's video output, as the view does.
void showNewOutputs(PlayerViewState &state)
{
    QObject::connect(&state, &PlayerViewState::pipelineChanged, &state, [&state] {
        if (const auto &controller = state.context().pipeline.videoController)
            controller->registerTexture();
    });
}

// The program's own open sequence on `request`, with every new video output
// shown; the sources of the first open answer when `answer` is set.
PlayerViewState &startWatched(SessionFixture &f, const PlayRequest &request, bool answer)
{
    f.realOpening = true;
    PlayerViewState &state = f.create(request);
    showNewOutputs(state);
    state.initPlayer();
    state.context().pipeline.videoController->registerTexture();
    if (answer && QTest::qWaitFor([&f] { return f.sources->waiting(); }, 10000))
        f.sources->release();
    return state;
}

// A compatibility switch set off by a sign of trouble (libmpv's log).
void signOfTrouble(SessionFixture &f, PlayerViewState &state)
{
    state.probe().recentVideoOutputError = true;
    state.fallback().scheduleFallbackProbeSoon(QStringLiteral("mpv-log"));
    f.time.advance(600ms);
}

} // namespace

class TestPipelineQueue : public QObject {
    Q_OBJECT
private slots:
    void quickDecodingChoices_data()
    {
        QTest::addColumn<bool>("duringOpen");
        QTest::addColumn<QList<int>>("choices");
        QTest::addColumn<int>("reloads");
        const auto modes = [](std::initializer_list<VideoDecodeMode> list) {
            QList<int> out;
            for (VideoDecodeMode m : list)
                out << int(m);
            return out;
        };
        using M = VideoDecodeMode;
        // During an open every choice waits for it: one reload, the newest.
        QTest::newRow("open: two") << true << modes({M::AutoCopy, M::Gpu}) << 1;
        QTest::newRow("open: two, the other way") << true << modes({M::Gpu, M::AutoCopy}) << 1;
        QTest::newRow("open: three, cpu between") << true << modes({M::AutoCopy, M::Cpu, M::Gpu}) << 1;
        // While playing the first runs at once; those after it collapse.
        QTest::newRow("playing: two") << false << modes({M::AutoCopy, M::Gpu}) << 2;
        QTest::newRow("playing: three, cpu between") << false << modes({M::AutoCopy, M::Cpu, M::Gpu}) << 2;
        QTest::newRow("playing: three, back to the first") << false << modes({M::Gpu, M::Cpu, M::Gpu}) << 2;
    }
    void quickDecodingChoices()
    {
        QFETCH(bool, duringOpen);
        QFETCH(QList<int>, choices);
        QFETCH(int, reloads);
        SessionFixture f;
        f.data.write(QStringLiteral("player_settings.json"), R"({"videoDecodeMode": "autoSafe"})");
        // The open hands its source to libmpv, which is slow to answer.
        f.factory->setPropertyValueOfNewPlayers(QStringLiteral("glsl-shaders"), QString());
        PlayerViewState &state = startWatched(f, episode(QStringLiteral("第1集")), false);
        if (duringOpen)
            f.player().holdOn(QStringLiteral("volume"));
        QVERIFY(QTest::qWaitFor([&] { return f.sources->waiting(); }, 10000));
        f.sources->release();
        if (duringOpen) {
            QVERIFY(QTest::qWaitFor([&] { return f.player().heldReplies() > 0; }, 10000));
        } else {
            QVERIFY(f.waitForLog("open ok"));
            // libmpv is slow to answer the first change.
            f.player().holdOn(QStringLiteral("hwdec"));
        }
        for (int mode : choices)
            state.applyDecodeMode(VideoDecodeMode(mode));
        QCoreApplication::processEvents();
        if (duringOpen) {
            QVERIFY(f.logLinesStartingWith("VIDEO_DECODE_MODE").isEmpty());
            f.player().releaseReplies();
        } else {
            QCOMPARE(f.logLinesStartingWith("VIDEO_DECODE_MODE_RELOAD mode=").size(), 1);
            f.player().releaseReplies();
        }
        const auto last = VideoDecodeMode(choices.last());
        const QString name = videoDecodeModeName(last);
        const auto applied = [&] {
            return !f.logLinesStartingWith(QStringLiteral("VIDEO_DECODE_MODE_RELOAD_OK mode=") + name).isEmpty()
                || !f.logLinesStartingWith(QStringLiteral("VIDEO_DECODE_MODE_HOTSWAP_OK mode=") + name).isEmpty();
        };
        QVERIFY2(QTest::qWaitFor(applied, 10000), qPrintable(f.logLines().join('\n')));
        QVERIFY(QTest::qWaitFor([&] { return idle(state); }, 10000));

        // Each reload decides with its own mode, and the last one is the newest.
        const QStringList reloadLines = f.logLinesStartingWith("VIDEO_DECODE_MODE_RELOAD mode=");
        const QStringList policies = f.logLinesStartingWith("VIDEO_PIPELINE_POLICY reason=decode-mode ");
        QCOMPARE(reloadLines.size(), reloads);
        QCOMPARE(policies.size(), reloads);
        for (int i = 0; i < reloads; ++i) {
            const QString mode = reloadLines[i].section(' ', 1, 1).section('=', 1);
            QVERIFY2(policies[i].contains(QStringLiteral(" decodeMode=") + mode + u' '), qPrintable(policies[i]));
        }
        QVERIFY(reloadLines.last().startsWith(QStringLiteral("VIDEO_DECODE_MODE_RELOAD mode=") + name + u' '));

        // The player, the grid and the file.
        const QString hwdec = hwdecForMode(QStringLiteral("1080P"), last == VideoDecodeMode::Cpu, last);
        QCOMPARE(state.context().pipeline.hwdec, hwdec);
        QCOMPARE(lastHwdec(f.player()), hwdec);
        QCOMPARE(state.notifiers()->uiState().decodeMode, last);
        QVERIFY(QTest::qWaitFor([&] { return savedDecodeMode(f) == name; }, 10000));
        QCOMPARE(state.compatibility(), last == VideoDecodeMode::Cpu);
        QVERIFY(f.logLinesStartingWith("VIDEO_DECODE_MODE_RELOAD_ERROR").isEmpty());
    }

    // 自动拷贝 chosen from CPU兼容, and the reload's own new output looks
    // broken: the compatibility switch waits for the reload, then takes over
    // once; the grid shows what runs.
    void aFallbackCheckDuringAReloadWaitsForIt()
    {
        SessionFixture f;
        f.data.write(QStringLiteral("player_settings.json"), R"({"videoDecodeMode": "cpu"})");
        PlayerViewState &state = startWatched(f, episode(QStringLiteral("第1集")), true);
        QVERIFY(f.waitForLog("open ok"));
        QVERIFY(state.compatibility());
        // The reload's new video output is slow to come.
        QObject::disconnect(&state, &PlayerViewState::pipelineChanged, &state, nullptr);
        state.applyDecodeMode(VideoDecodeMode::AutoCopy);
        QVERIFY(f.waitForLog("VIDEO_PIPELINE_RECREATE reason=quality-policy-decode-mode hardware=true hwdec=auto-copy"));
        // The reload waits for the new player's video output; meanwhile the
        // check fires.
        signOfTrouble(f, state);
        QVERIFY(f.waitForLog("VIDEO_FALLBACK_PROBE_RUN reason=mpv-log"));
        QCoreApplication::processEvents();
        QVERIFY(f.logLinesStartingWith("VIDEO_FALLBACK_TRIGGER").isEmpty());
        const qsizetype players = f.factory->players().size();

        showNewOutputs(state);
        state.context().pipeline.videoController->registerTexture();
        QVERIFY(f.waitForLog("VIDEO_DECODE_MODE_RELOAD_OK mode=autoCopy"));
        QVERIFY2(f.waitForLog("VIDEO_FALLBACK_OPEN_OK"), qPrintable(f.logLines().join('\n')));
        QVERIFY(QTest::qWaitFor([&] { return idle(state); }, 10000));

        // One reopen after the other: every restore of the reload before the
        // fallback's first.
        const QStringList log = f.logLines();
        int lastReload = -1;
        int firstFallback = int(log.size());
        for (int i = 0; i < log.size(); ++i) {
            if (!log[i].startsWith("PLAYBACK_POSITION_RESTORE"))
                continue;
            if (log[i].contains("decode-mode-autoCopy"))
                lastReload = i;
            if (log[i].contains("video-compatibility"))
                firstFallback = std::min(firstFallback, i);
        }
        QVERIFY(lastReload < firstFallback);
        QVERIFY(log.indexOf("VIDEO_DECODE_MODE_RELOAD_OK mode=autoCopy") < log.indexOf(QRegularExpression("^VIDEO_FALLBACK_TRIGGER .*")));
        QCOMPARE(f.logLinesStartingWith("VIDEO_FALLBACK_TRIGGER").size(), 1);
        QCOMPARE(f.factory->players().size(), players + 1);

        // The grid tells the truth, and so does the refusal of enhancement.
        QVERIFY(state.compatibility());
        QCOMPARE(state.notifiers()->uiState().decodeMode, VideoDecodeMode::Cpu);
        QCOMPARE(state.context().pipeline.hwdec, QStringLiteral("auto-copy"));
        QVERIFY(!state.context().pipeline.hardware);
        state.applyEnhanceMode(EnhanceMode::Efficiency);
        QVERIFY(f.waitForLog("ui 兼容渲染模式下已禁用画质增强"));
        // The switch is the session's own: the file keeps the viewer's choice.
        QVERIFY(QTest::qWaitFor([&] { return savedDecodeMode(f) == QLatin1String("autoCopy"); }, 10000));
    }

    void enhancementDuringAnOpenAfterAFallback_data()
    {
        QTest::addColumn<bool>("leftCompatibility");
        QTest::addColumn<int>("shown");
        QTest::newRow("still in compatibility: refused") << false << int(EnhanceMode::Off);
        QTest::newRow("自动拷贝 chosen since: runs after the open's own step") << true << int(EnhanceMode::Efficiency);
    }
    void enhancementDuringAnOpenAfterAFallback()
    {
        QFETCH(bool, leftCompatibility);
        QFETCH(int, shown);
        SessionFixture f;
        // libmpv's answer once a chain is set.
        f.factory->setPropertyValueOfNewPlayers(QStringLiteral("glsl-shaders"), QStringLiteral("a,b,c,d,e,f"));
        PlayerViewState &state = startWatched(f, episode(QStringLiteral("第1集")), true);
        QVERIFY(f.waitForLog("open ok"));
        signOfTrouble(f, state);
        QVERIFY(f.waitForLog("VIDEO_FALLBACK_OPEN_OK"));
        if (leftCompatibility) {
            state.applyDecodeMode(VideoDecodeMode::AutoCopy);
            QVERIFY(f.waitForLog("VIDEO_DECODE_MODE_RELOAD_OK mode=autoCopy"));
        }
        QVERIFY(QTest::qWaitFor([&] { return idle(state); }, 10000));

        f.switchTo(episode(QStringLiteral("第2集")));
        QVERIFY(QTest::qWaitFor([&] { return f.sources->waiting(); }, 10000));
        // The open hands its source to libmpv, which is slow to answer.
        f.player().holdOn(QStringLiteral("volume"));
        f.sources->release();
        QVERIFY(QTest::qWaitFor([&] { return f.player().heldReplies() > 0; }, 10000));
        const qsizetype before = f.logLinesStartingWith("ENHANCE").size();
        state.applyEnhanceMode(EnhanceMode::Efficiency);
        QCoreApplication::processEvents();
        QCOMPARE(f.logLinesStartingWith("ENHANCE").size(), before);
        f.player().releaseReplies();
        QVERIFY(f.waitForLog("open ok", 2));
        QVERIFY(QTest::qWaitFor([&] { return idle(state); }, 10000));
        QVERIFY(f.waitForLog(leftCompatibility ? "ENHANCE efficiency " : "ui 兼容渲染模式下已禁用画质增强"));

        // The viewer's step came after the open's own, never inside it.
        const QStringList log = f.logLines();
        const qsizetype viewers = log.indexOf(QRegularExpression(leftCompatibility ? "^ENHANCE efficiency .*" : "^ui 兼容渲染模式下已禁用画质增强$"));
        QVERIFY(viewers > log.lastIndexOf("open ok"));
        QCOMPARE(state.notifiers()->uiState().enhanceMode, EnhanceMode(shown));
        const QStringList lists = f.player().callsStartingWith("setList glsl-shaders=");
        QVERIFY(!lists.isEmpty());
        QCOMPARE(lists.last() != QLatin1String("setList glsl-shaders=[]"), leftCompatibility);
    }

    // The viewer picks another quality while a decoding reload waits for its
    // new player: the reload gives way, and the switch opens the new quality
    // once, decoded as chosen.
    void aQualitySwitchDuringAReload()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        setPlaying(state, QStringLiteral("720P"), 1280, 720, {QStringLiteral("720P"), QStringLiteral("1080P")});
        state.applyDecodeMode(VideoDecodeMode::Cpu);
        QVERIFY(f.waitForLog("VIDEO_PIPELINE_RECREATE reason=quality-policy-decode-mode hardware=false hwdec=auto-copy"));
        QualityOption higher;
        higher.label = QStringLiteral("1080P");
        higher.url = QStringLiteral("https://cdn.example.test/1080P.m3u8?sign=S");
        state.switchQuality(higher);
        // Its sources come while the reload still runs: the switch waits.
        QVERIFY(QTest::qWaitFor([&] { return f.sources->waiting(); }, 10000));
        f.sources->release();
        QVERIFY(f.waitForLog("PLAYBACK_REFRESH_OK reason=quality-switch"));
        QVERIFY(f.logLinesStartingWith("QUALITY_SWITCH").isEmpty());

        showNewOutputs(state);
        state.context().pipeline.videoController->registerTexture();
        QVERIFY2(f.waitForLog("quality switch ok"), qPrintable(f.logLines().join('\n')));
        QVERIFY(QTest::qWaitFor([&] { return idle(state); }, 10000));

        QVERIFY(f.waitForLog("VIDEO_PIPELINE_POLICY reason=quality-switch quality=1080P decodeMode=cpu compatibility=true "
                             "hardware=false hwdec=auto-copy"));
        QCOMPARE(f.factory->players().size(), 2);
        const QStringList loads = f.player().callsStartingWith("command loadfile");
        QCOMPARE(loads.size(), 1);
        QVERIFY(!loads.first().contains("720P"));
        QCOMPARE(state.notifiers()->uiState().qualityLabel, QStringLiteral("1080P"));
        QCOMPARE(state.notifiers()->uiState().decodeMode, VideoDecodeMode::Cpu);
        QVERIFY(state.compatibility());
        QVERIFY(QTest::qWaitFor([&] { return savedDecodeMode(f) == QLatin1String("cpu"); }, 10000));
    }

    // A VIP quality chosen while a reload waits for its new player: the gate
    // sends the viewer to sign in, the switch does not happen, and the
    // reload's reopen (which plays at once) does not undo the gate's pause.
    void aGateDuringAReloadLeavesThePlayerPaused()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        setPlaying(state, QStringLiteral("720P"), 1280, 720);
        state.applyDecodeMode(VideoDecodeMode::Cpu);
        QVERIFY(f.waitForLog("VIDEO_PIPELINE_RECREATE reason=quality-policy-decode-mode"));
        bool signedIn = false;
        setLoginDialogOpener([&](QObject *, SessionCallback onSession, std::function<void()> closed) {
            UserSession session;
            session.loggedIn = true;
            session.userId = QStringLiteral("u1");
            onSession(makeSession(session));
            signedIn = true;
            closed();
        });
        QualityOption uhd;
        uhd.label = QStringLiteral("4K");
        uhd.vipOnly = true;
        uhd.url = QStringLiteral("https://cdn.example.test/4K.m3u8?sign=S");
        state.switchQuality(uhd);
        QVERIFY(f.waitForLog("ui 切换4K需要先登录"));
        QVERIFY(signedIn);

        state.context().pipeline.videoController->registerTexture();
        QVERIFY(f.waitForLog("VIDEO_DECODE_MODE_RELOAD_OK mode=cpu"));
        QVERIFY(QTest::qWaitFor([&] { return idle(state); }, 10000));
        QCoreApplication::processEvents();
        const QStringList calls = f.player().calls();
        const QStringList pauses = f.player().callsStartingWith("set pause=");
        QVERIFY(!pauses.isEmpty());
        QCOMPARE(pauses.last(), QStringLiteral("set pause=yes"));
        QVERIFY(calls.lastIndexOf("set pause=yes") > calls.lastIndexOf(QRegularExpression("^command loadfile .*")));
        QVERIFY(f.logLinesStartingWith("QUALITY_SWITCH").isEmpty());
        QCOMPARE(state.notifiers()->uiState().qualityLabel, QStringLiteral("720P"));
        setLoginDialogOpener({});
    }
};

QTEST_MAIN(TestPipelineQueue)
#include "tst_pipeline_queue.moc"
