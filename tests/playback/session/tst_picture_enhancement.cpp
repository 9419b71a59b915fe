// Picture enhancement on the fake player: the calls each mode makes, in
// order, the refusals, the shader folder and the automatic switch-off for 4K.
#include "AwaitTask.h"
#include "PlayingSession.h"

#include "playback/session/EnhanceChains.h"
#include "playback/session/PictureEnhancement.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// What a change of mode does first, and for Off the whole change: it drops the shaders and video
// filters and puts the scalers back to bilinear, so that nothing of the previous mode remains. The
// strings are compared exactly, so the space after clr belongs to the call.
const QStringList kClear = {
    "command change-list glsl-shaders clr ",
    "setList glsl-shaders=[]",
    "command vf clr ",
    "set vf=",
    "set scale=bilinear",
    "set cscale=bilinear",
    "set dscale=bilinear",
};

// Read back at the end of a change, for Off as well. With a chain, glsl-shaders is therefore read
// twice: once to check that the chain was loaded, and once here.
const QStringList kState = {"get glsl-shaders", "get vf",    "get hwdec-current", "get video-out-params",
                            "get scale",        "get cscale", "get dscale"};

// The guard's first tick of the probe the chain starts.
const QStringList kGuardTick = {"get frame-drop-count", "get decoder-frame-drop-count", "get container-fps",
                                "get mistimed-frame-count", "get vo-delayed-frame-count"};

// Keeps the property and command calls in the order the fake player recorded them and leaves out
// other kinds. "setList " needs its own test because "set " ends in a space and does not match it.
QStringList enhancementCalls(FakeMediaPlayer &player)
{
    QStringList out;
    for (const QString &call : player.calls()) {
        if (call.startsWith("set ") || call.startsWith("setList ") || call.startsWith("command ") || call.startsWith("get "))
            out << call;
    }
    return out;
}

} // namespace

// Apart from the first test, which calls plain functions, the tests start a session on the fake
// player, bring it into the state they need and then ask for a mode. The work goes on after that
// call, so they wait for a log line before they look at calls, files or the mode shown.
class TestPictureEnhancement : public QObject {
    Q_OBJECT
private slots:
    void chainsAndScalers()
    {
        QCOMPARE(shaderChainFor(EnhanceMode::Efficiency).size(), 6);
        QCOMPARE(shaderChainFor(EnhanceMode::Quality).size(), 6);
        QCOMPARE(shaderChainFor(EnhanceMode::Max).size(), 7);
        // The three chains have 6 + 6 + 7 = 19 entries but draw on shared files, so this list
        // names each file once. Its order is compared too.
        QCOMPARE(allShaderFiles(),
                 (QStringList{"Anime4K_Clamp_Highlights.glsl", "Anime4K_Restore_CNN_VL.glsl",
                              "Anime4K_Upscale_CNN_x2_VL.glsl", "Anime4K_AutoDownscalePre_x2.glsl",
                              "Anime4K_AutoDownscalePre_x4.glsl", "Anime4K_Upscale_CNN_x2_M.glsl",
                              "Anime4K_Restore_CNN_M.glsl", "Anime4K_Upscale_CNN_x2_S.glsl"}));
        // The files have to be compiled into the program as Qt resources under this path; a name
        // without its resource fails here.
        for (const QString &name : allShaderFiles())
            QVERIFY2(QFile::exists(":/tavik/assets/shaders/" + name), qPrintable(name));
        // The folder's backslashes become forward slashes, and the entries are joined by ";".
        QCOMPARE(buildShaderListValue("C:\\Users\\a\\x", {"a.glsl", "b.glsl"}), "C:/Users/a/x/a.glsl;C:/Users/a/x/b.glsl");
        // Splitting at ";" gives two names and two blanks; blanks are not counted. The next line
        // shows that "," separates as well, which is what the list read back from libmpv uses.
        QCOMPARE(countShaderEntries(" a;; b ;"), 2);
        QCOMPARE(countShaderEntries("/x/a.glsl,/x/b.glsl,/x/c.glsl"), 3);
        QCOMPARE(countShaderEntries("  "), 0);
        // This is the one combination that asks for the GPU pipeline. Each line after it changes a
        // single argument and turns the answer to false, so the four conditions have to hold
        // together.
        QVERIFY(needsGpuPipelineForEnhancement(false, false, true, "1080P"));
        QVERIFY(!needsGpuPipelineForEnhancement(false, false, true, "4K"));
        QVERIFY(!needsGpuPipelineForEnhancement(true, false, true, "1080P"));
        QVERIFY(!needsGpuPipelineForEnhancement(false, true, true, "1080P"));
        QVERIFY(!needsGpuPipelineForEnhancement(false, false, false, "1080P"));
    }

    void goldenCallsOfEachMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("scalers");
        QTest::addColumn<QString>("toast");
        // Off sets no scalers of its own; the bilinear ones from the clearing calls remain.
        QTest::newRow("off") << int(EnhanceMode::Off) << QStringList() << "ui 已关闭画质增强";
        QTest::newRow("efficiency") << int(EnhanceMode::Efficiency)
                                    << QStringList{"set scale=spline36", "set cscale=spline36", "set dscale=mitchell"}
                                    << "ui 已开启" + enhanceModeLabel(EnhanceMode::Efficiency);
        QTest::newRow("quality") << int(EnhanceMode::Quality)
                                 << QStringList{"set scale=ewa_lanczossharp", "set cscale=ewa_lanczossharp",
                                                "set dscale=mitchell"}
                                 << "ui 已开启" + enhanceModeLabel(EnhanceMode::Quality);
        QTest::newRow("max") << int(EnhanceMode::Max)
                             << QStringList{"set scale=ewa_lanczossharp", "set cscale=ewa_lanczossharp",
                                            "set dscale=catmull_rom"}
                             << "ui 已开启" + enhanceModeLabel(EnhanceMode::Max);
    }
    void goldenCallsOfEachMode()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, scalers);
        QFETCH(QString, toast);
        const auto chosen = EnhanceMode(mode);
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        setPlaying(state, QStringLiteral("1080P"), 1920, 1080);
        const QString folder = f.data.base() + "/tavik-render/anime_shaders";
        const QStringList paths = shaderPaths(folder, shaderChainFor(chosen));
        // libmpv reads the list back joined by ",".
        f.player().setPropertyValue("glsl-shaders", paths.join(','));
        // Starting the session and the playback has already made calls. They are dropped here, so
        // that the comparison below begins with the change of mode.
        f.player().clearCalls();

        state.applyEnhanceMode(chosen);
        QVERIFY(f.waitForLog(toast));

        // The expected calls are put together in the order they have to happen. Off makes 7
        // clearing calls and 7 reads, 14 in all. Efficiency makes 7 clearing calls, 1 for the
        // list, 3 for the scalers, 1 check, 7 reads and 5 for the guard's first tick, 24 in all.
        QStringList expected = kClear;
        // The new list comes after the clearing calls, which would otherwise wipe it, and the
        // check comes last. The "|" is only the fake player's way of recording a list.
        if (chosen != EnhanceMode::Off)
            expected << "setList glsl-shaders=[" + paths.join('|') + "]" << scalers << "get glsl-shaders";
        expected << kState;
        if (chosen != EnhanceMode::Off)
            expected << kGuardTick;
        // The whole list is compared, so a property read or set added to the chain has to be added
        // to the lists at the top as well, in its place.
        QCOMPARE(enhancementCalls(f.player()), expected);
        if (chosen != EnhanceMode::Off) {
            // The log joins the paths with ";", unlike the fake player's record and the list read
            // back. activeShaders is the number of entries read back, here equal to the chain's
            // length because the property was filled with the same paths.
            QVERIFY(f.waitForLog(QStringLiteral("ENHANCE %1 shaders=%2 activeShaders=%3")
                                     .arg(enhanceModeName(chosen), paths.join(';'))
                                     .arg(paths.size())));
            QVERIFY(f.waitForLog(QStringLiteral("ENHANCE_STATE mode=%1 shaderCount=%2").arg(enhanceModeName(chosen)).arg(paths.size())));
            for (const QString &path : paths)
                QVERIFY2(QFile::exists(path), qPrintable(path));
            QVERIFY(state.perfGuard().perfTickTimer.isActive());
        } else {
            QVERIFY(f.waitForLog("ENHANCE off"));
        }
        QCOMPARE(state.notifiers()->uiState().enhanceMode, chosen);
        state.perfGuardControl().stopPerfGuard();
    }

    void onlyMissingShadersAreCopied()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        setPlaying(state, QStringLiteral("1080P"), 1920, 1080);
        // The list read back has two entries while the chain has six, and the mode still counts as
        // switched on: the check does not ask for the full number.
        f.player().setPropertyValue("glsl-shaders", "a,b");
        const QString folder = f.data.base() + "/tavik-render/anime_shaders";
        QVERIFY(QDir().mkpath(folder));
        // The content differs from the shipped shader, so the comparison of bytes further down can
        // tell a kept file from one that was overwritten.
        QFile kept(folder + "/Anime4K_Restore_CNN_M.glsl");
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("// the viewer's own");
        // Closing writes the content out before the folder is prepared, and lets the same QFile be
        // opened again for reading below.
        kept.close();
        state.applyEnhanceMode(EnhanceMode::Quality);
        QVERIFY(f.waitForLog("ENHANCE quality"));
        // The whole set of 8 files is prepared, not just the 6 of this chain. One is already
        // there, which leaves 7 copies.
        QCOMPARE(f.logLinesStartingWith("ENHANCE_SHADER_COPY ").size(), 7);
        QVERIFY(f.logLinesStartingWith("ENHANCE_SHADER_COPY " + folder + "/Anime4K_Restore_CNN_M.glsl").isEmpty());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("// the viewer's own"));
        kept.close();
        // Deleted meanwhile: prepared again, only that file.
        QVERIFY(QFile::remove(folder + "/Anime4K_Clamp_Highlights.glsl"));
        state.applyEnhanceMode(EnhanceMode::Max);
        QVERIFY(f.waitForLog("ENHANCE max"));
        QCOMPARE(f.logLinesStartingWith("ENHANCE_SHADER_COPY ").size(), 7);
        QVERIFY(QDir(folder).removeRecursively());
        state.applyEnhanceMode(EnhanceMode::Efficiency);
        QVERIFY(f.waitForLog("ENHANCE efficiency"));
        QCOMPARE(f.logLinesStartingWith("ENHANCE_SHADER_COPY ").size(), 15);
        state.perfGuardControl().stopPerfGuard();
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("compatibility");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("line");
        // The picture is only 1920x1080, so it is the label that leads to the refusal.
        QTest::newRow("4K") << "4K" << false << "ui 4K 分辨率下已禁用画质增强"
                            << "ENHANCE_SKIP 4k=true video=1920x1080 quality=4K requested=max";
        QTest::newRow("compatibility") << "1080P" << true << "ui 兼容渲染模式下已禁用画质增强"
                                       << "ENHANCE_SKIP compatibility=true hardware=true requested=max";
    }
    void refusals()
    {
        QFETCH(QString, label);
        QFETCH(bool, compatibility);
        QFETCH(QString, toast);
        QFETCH(QString, line);
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        setPlaying(state, label, 1920, 1080);
        state.sharedContext()->compatibility = compatibility;
        // The stored mode is read before the request instead of being assumed, because the
        // settings store is a single shared instance. A refused mode must leave it as it was.
        const EnhanceMode saved = awaitTask(SettingsStore::instance().loadPlayerSettings()).enhanceMode;
        state.applyEnhanceMode(EnhanceMode::Max);
        QVERIFY(f.waitForLog(toast));
        QVERIFY(f.waitForLog(line));
        QCOMPARE(state.notifiers()->uiState().enhanceMode, EnhanceMode::Off);
        // No chain was handed over: at most the list was cleared.
        for (const QString &call : f.player().callsStartingWith("setList glsl-shaders"))
            QCOMPARE(call, QStringLiteral("setList glsl-shaders=[]"));
        QCOMPARE(awaitTask(SettingsStore::instance().loadPlayerSettings()).enhanceMode, saved);
    }

    void withoutHardwareAndWithoutSourceNothingChanges()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        // Without hardware output a request would normally rebuild the pipeline. No playback has
        // been set up here, so the request has to end before that: the number of players stays at
        // 1.
        state.sharedContext()->pipeline.hardware = false;
        state.applyEnhanceMode(EnhanceMode::Efficiency);
        QVERIFY(f.waitForLog("ui 当前视频还未准备好，请稍后再开启画质增强"));
        QVERIFY(f.waitForLog("VIDEO_PIPELINE_ENHANCE_SKIP active-source=false requested=efficiency"));
        QCOMPARE(f.factory->players().size(), 1);
        QCOMPARE(state.notifiers()->uiState().enhanceMode, EnhanceMode::Off);
    }

    void withoutHardwareThePipelineIsRebuiltForTheGpu()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        state.sharedContext()->pipeline.hardware = false;
        setPlaying(state, QStringLiteral("1080P"), 1920, 1080);
        // The rebuilt player may be asked for its chain before the test sees it.
        f.factory->setPropertyValueOfNewPlayers("glsl-shaders", "a,b,c,d,e,f");
        state.applyEnhanceMode(EnhanceMode::Efficiency);
        QVERIFY(f.waitForLog("VIDEO_PIPELINE_ENHANCE_RECREATE quality=1080P requested=efficiency position=0ms"));
        QVERIFY(f.waitForLog("VIDEO_PIPELINE_RECREATE reason=enhancement-efficiency hardware=true hwdec=d3d11va-copy"));
        QCOMPARE(f.factory->players().size(), 2);
        // The video surface's part for the new output.
        state.context().pipeline.videoController->registerTexture();
        // The video is opened again some time after the rebuild, so the test waits for the call to
        // appear. Only then is there a first entry for the next line to look at.
        QVERIFY(QTest::qWaitFor([&] { return !f.player().callsStartingWith("command loadfile").isEmpty(); }, 10000));
        // The new player has to get the quality that was playing before the rebuild.
        QVERIFY(f.player().callsStartingWith("command loadfile")[0].contains("1080P.m3u8"));
        QVERIFY2(f.waitForLog("ENHANCE efficiency"), qPrintable(f.logLines().mid(8).join('\n')));
        QCOMPARE(state.notifiers()->uiState().enhanceMode, EnhanceMode::Efficiency);
        state.perfGuardControl().stopPerfGuard();
    }

    void aChainLibmpvDidNotLoadIsReported()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        setPlaying(state, QStringLiteral("1080P"), 1920, 1080);
        // An empty list read back stands for a chain that was handed over but not loaded. The
        // change then ends as a failure: the error is logged and shown, the mode stays off and the
        // stored setting is not touched.
        f.player().setPropertyValue("glsl-shaders", "");
        const EnhanceMode saved = awaitTask(SettingsStore::instance().loadPlayerSettings()).enhanceMode;
        state.applyEnhanceMode(EnhanceMode::Efficiency);
        QVERIFY(f.waitForLog("ENHANCE_ERROR mpv 未加载 Anime4K shader"));
        QVERIFY(f.waitForLog("ENHANCE_STACK "));
        QVERIFY(f.waitForLog("ui 画质增强失败：mpv 未加载 Anime4K shader"));
        QCOMPARE(state.notifiers()->uiState().enhanceMode, EnhanceMode::Off);
        QCOMPARE(awaitTask(SettingsStore::instance().loadPlayerSettings()).enhanceMode, saved);
    }

    void aUhdPictureTurnsTheChainOff()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode(QStringLiteral("第1集")));
        setPlaying(state, QStringLiteral("1080P"), 1920, 1080);
        f.player().setPropertyValue("glsl-shaders", "a,b,c,d,e,f");
        state.applyEnhanceMode(EnhanceMode::Quality);
        QVERIFY(f.waitForLog("ENHANCE quality"));
        // Only the measured size changes while the label stays 1080P, so this covers a stream
        // whose picture turns out larger than its label says.
        state.probe().videoWidth = 3840;
        state.probe().videoHeight = 2160;
        // The check is called directly here. It returns a task, which is started without waiting
        // for it, so the log lines below show when it has done its work.
        startIgnoringFailure(state.enhancement().autoDisableEnhanceFor4k());
        QVERIFY(f.waitForLog("ENHANCE_AUTO_OFF 4k=true video=3840x2160 quality=1080P previous=quality"));
        QVERIFY(f.waitForLog("ui 4K 分辨率下已禁用画质增强"));
        QCOMPARE(state.notifiers()->uiState().enhanceMode, EnhanceMode::Off);
        // The chain had started the performance guard, so its timer is stopped before the session
        // goes away.
        state.perfGuardControl().stopPerfGuard();
    }
};

QTEST_MAIN(TestPictureEnhancement)
#include "tst_picture_enhancement.moc"
