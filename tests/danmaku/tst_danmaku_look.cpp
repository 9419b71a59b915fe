// The viewer's danmaku look on a playing session: each value snapped to its
// presets, published, stored whole at once and handed to the renderer; the
// on/off switch with its toasts; a failed save in the crash log.
#include "PipelineRig.h"
#include "danmaku/DanmakuLook.h"
#include "danmaku/DanmakuPlayerOptions.h"
#include "settings/SettingsStore.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;

namespace {

// Every save the session asks for, in order; failing while told.
struct Saves {
    QList<DanmakuDisplaySettings> looks;
    QList<bool> switches;
    // Applies to the look only; switch saves succeed regardless.
    bool fail = false;

    DanmakuLookSavers savers()
    {
        DanmakuLookSavers s;
        // The savers capture this, so a Saves must outlive the rig that uses them; the tests
        // declare it first for that reason. The bodies never wait on anything, so a save is
        // recorded during the setter's call and can be checked right after it. A failing save is
        // recorded too, because the throw comes after the append.
        s.saveDisplay = [this](DanmakuDisplaySettings look) -> QCoro::Task<> {
            looks << look;
            if (fail)
                throw AppError(QStringLiteral("设置保存失败"), QStringLiteral("disk full"));
            co_return;
        };
        s.saveEnabled = [this](bool on) -> QCoro::Task<> {
            switches << on;
            co_return;
        };
        return s;
    }
};

} // namespace

class TestDanmakuLook : public QObject {
    Q_OBJECT
private slots:
    void snap_data()
    {
        QTest::addColumn<QString>("field");
        // One double column serves every field: it holds the font's 24.5 as well as whole
        // percentages and 24-bit colours exactly.
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("stored");
        // Values between two presets go to the nearer one, and a tie goes down: 250 lies midway
        // between 200 and 300 and gives 200. Values outside the range end at its first or last
        // preset, so 1000 gives 300 and 0 gives 100.
        QTest::newRow("speed 125") << "speed" << 125.0 << 100.0;
        QTest::newRow("speed 250") << "speed" << 250.0 << 200.0;
        QTest::newRow("speed 1000") << "speed" << 1000.0 << 300.0;
        QTest::newRow("speed 0") << "speed" << 0.0 << 100.0;
        QTest::newRow("fps 45") << "fps" << 45.0 << 30.0;
        // Also a tie, between 0 and 30; the lower one is taken.
        QTest::newRow("fps 15") << "fps" << 15.0 << 0.0;
        QTest::newRow("fps 100") << "fps" << 100.0 << 60.0;
        QTest::newRow("font 24.5") << "font" << 24.5 << 21.0;
        QTest::newRow("font 40") << "font" << 40.0 << 35.0;
        QTest::newRow("font 10") << "font" << 10.0 << 15.0;
        // The midpoint of 25 and 50 is 37.5, so these two whole numbers lie on either side of it.
        QTest::newRow("area 37") << "area" << 37.0 << 25.0;
        QTest::newRow("area 38") << "area" << 38.0 << 50.0;
        QTest::newRow("opacity 37") << "opacity" << 37.0 << 25.0;
        QTest::newRow("opacity 38") << "opacity" << 38.0 << 50.0;
        // Colours are only clamped to 0 through 0xFFFFFF, never snapped, so a value outside the
        // swatches is kept as it is.
        QTest::newRow("colour -5") << "colour" << -5.0 << 0.0;
        QTest::newRow("colour 0x1000000") << "colour" << double(0x1000000) << double(0xFFFFFF);
        QTest::newRow("colour off the swatches") << "colour" << double(0x123456) << double(0x123456);
    }
    // Published, stored with the five other values, and in the renderer's options.
    void snap()
    {
        QFETCH(QString, field);
        QFETCH(double, value);
        QFETCH(double, stored);
        Saves saves;
        PipelineRig rig(saves.savers());
        PlayerViewState &player = *rig.state;
        // Bound before the setter runs and read after it, so it has to refer to the live values; a
        // copy taken here would still show the old ones.
        const PlayerUiState &ui = player.context().ui->copies().ui;
        // Cuts off the fraction, which is why the font branch passes value itself: 24.5 would
        // become 24.
        const int v = int(value);
        if (field == "speed")
            setDanmakuSpeed(player, v);
        else if (field == "fps")
            setDanmakuFpsLimit(player, v);
        else if (field == "font")
            setDanmakuFontSize(player, value);
        else if (field == "area")
            setDanmakuArea(player, v);
        else if (field == "opacity")
            setDanmakuOpacity(player, v);
        else
            setDanmakuColor(player, v);

        QCOMPARE(saves.looks.size(), 1);
        const DanmakuDisplaySettings &look = saves.looks.front();
        const DanmakuRenderOptions &options = rig.renderer.state->options();
        if (field == "speed") {
            QCOMPARE(ui.danmakuSpeed, int(stored));
            QCOMPARE(look.speed, int(stored));
            // The expected seconds come from the same conversion the player uses, so this shows
            // that the new speed reached the renderer, not that the formula is right.
            QCOMPARE(options.scrollSeconds, buildDanmakuRenderOptions(danmakuLookOf(player)).scrollSeconds);
        } else if (field == "fps") {
            QCOMPARE(ui.danmakuFpsLimit, int(stored));
            QCOMPARE(look.fpsLimit, int(stored));
            QCOMPARE(options.fpsCap, int(stored));
        } else if (field == "font") {
            QCOMPARE(ui.danmakuFontSize, stored);
            QCOMPARE(look.fontSize, stored);
            QCOMPARE(options.fontSize, stored);
        } else if (field == "area") {
            QCOMPARE(ui.danmakuAreaPercent, int(stored));
            QCOMPARE(look.areaPercent, int(stored));
            // Percent in the session and in the store, a fraction in the renderer: 25 becomes
            // 0.25.
            QCOMPARE(options.area, stored / 100);
        } else if (field == "opacity") {
            QCOMPARE(ui.danmakuOpacityPercent, int(stored));
            QCOMPARE(look.opacityPercent, int(stored));
            QCOMPARE(options.opacity, stored / 100);
        } else {
            QCOMPARE(ui.danmakuColor, int(stored));
            QCOMPARE(look.color, int(stored));
            // Comments already on screen keep their colours.
            QCOMPARE(options, RendererRig::plainOptions());
        }
        QVERIFY(saves.switches.isEmpty());
    }

    // Each change writes all six values; the last write holds the last look.
    void everyChangeStoresTheWholeLook()
    {
        Saves saves;
        PipelineRig rig(saves.savers());
        setDanmakuArea(*rig.state, 50);
        setDanmakuColor(*rig.state, 0xFE0302);
        setDanmakuSpeed(*rig.state, 300);
        QCOMPARE(saves.looks.size(), 3);
        // Starts from the defaults, so the comparison also covers the three values that were not
        // touched: a save that carried only the changed field would fail it.
        DanmakuDisplaySettings last;
        last.color = 0xFE0302;
        last.areaPercent = 50;
        last.speed = 300;
        QCOMPARE(saves.looks.back(), last);
    }

    // Without a renderer the change is still published and stored.
    void withoutRenderer()
    {
        Saves saves;
        PipelineRig rig(saves.savers());
        // Has to come before the change, so that the setter finds the pipeline with nothing to
        // hand the options to.
        rig.pipeline->setRenderer(nullptr);
        setDanmakuOpacity(*rig.state, 75);
        QCOMPARE(rig.state->context().ui->copies().ui.danmakuOpacityPercent, 75);
        QCOMPARE(saves.looks.size(), 1);
    }

    // A player view that is gone keeps its values and stores nothing.
    void inactivePlayer()
    {
        Saves saves;
        PipelineRig rig(saves.savers());
        // Disposed before both calls, so the setter and the switch each have to check for it
        // themselves; the area stays at its initial 100.
        rig.state->disposePlayer();
        setDanmakuArea(*rig.state, 25);
        toggleDanmaku(*rig.state);
        QVERIFY(saves.looks.isEmpty());
        QVERIFY(saves.switches.isEmpty());
        QCOMPARE(rig.state->context().ui->copies().ui.danmakuAreaPercent, 100);
    }

    // Off: toast, an empty screen and a paused renderer; on again: toast and
    // comments from the next second on. Only "dmEnabled" is written.
    void toggle()
    {
        Saves saves;
        PipelineRig rig(saves.savers());
        PlayerViewState &player = *rig.state;
        // Marks the danmaku as switched off by the performance guard. A choice made by the viewer
        // has to clear this mark.
        player.perfGuard().perfTurnedDanmakuOff = true;
        // Two comments each for seconds 3 and 5: the first pair is on screen when the switch goes
        // off, the second is still to come when it goes on again.
        rig.pipeline->addDanmakuToBuckets(PipelineRig::second(3, 2));
        rig.pipeline->addDanmakuToBuckets(PipelineRig::second(5, 2));
        rig.tick(3.0);
        QVERIFY(!rig.shown().isEmpty());

        toggleDanmaku(player);
        QVERIFY(!player.perfGuard().perfTurnedDanmakuOff);
        QVERIFY(!player.context().ui->copies().ui.danmakuEnabled);
        QCOMPARE(player.context().ui->copies().statusMessage, QStringLiteral(u"弹幕已关闭"));
        QVERIFY(rig.shown().isEmpty());
        // Switching off does more than hide: the lists are emptied and the clock is stopped, so
        // nothing from second 3 can return later.
        QVERIFY(!rig.renderer.state->isRunning());
        rig.tick(4.0);
        QVERIFY(rig.shown().isEmpty());

        toggleDanmaku(player);
        QVERIFY(player.context().ui->copies().ui.danmakuEnabled);
        QCOMPARE(player.context().ui->copies().statusMessage, QStringLiteral(u"弹幕已开启"));
        QVERIFY(rig.renderer.state->isRunning());
        rig.tick(5.0);
        // Exactly the pair of second 5; the two comments cleared earlier are not shown again.
        QCOMPARE(rig.shown().size(), 2);

        QCOMPARE(saves.switches, (QList<bool>{false, true}));
        QVERIFY(saves.looks.isEmpty());
        QCOMPARE(rig.session.logLinesStartingWith(QStringLiteral("ui ")),
                 (QStringList{QStringLiteral(u"ui 弹幕已关闭"), QStringLiteral(u"ui 弹幕已开启")}));
    }

    // A save that fails is not lost: it is the zone's error in the crash log.
    void failedSaveInCrashLog()
    {
        Saves saves;
        saves.fail = true;
        PipelineRig rig(saves.savers());
        setDanmakuFontSize(*rig.state, 28.0);
        // The new size stays in force although saving it failed: nothing is rolled back.
        QCOMPARE(rig.state->context().ui->copies().ui.danmakuFontSize, 28.0);
        // The error does not come out of the setter but reaches the log by way of the event loop,
        // so the test polls for it.
        QTRY_VERIFY(QString::fromUtf8(rig.session.data.read(QStringLiteral("crash.log"))).contains("ZONE_ERROR"));
        QVERIFY(QString::fromUtf8(rig.session.data.read(QStringLiteral("crash.log"))).contains(u"设置保存失败"));
    }

    // The program's own store: the file ends with the last choices.
    void storedInTheSettingsFile()
    {
        PipelineRig rig;
        // The store is shared by the whole process, so state left by earlier tests has to go
        // first.
        SettingsStore::instance().resetForTest();
        setDanmakuSpeed(*rig.state, 125);
        toggleDanmaku(*rig.state);
        toggleDanmaku(*rig.state);
        // Writes are queued, and the file may lag behind the calls. Reading it before the queue is
        // empty could show an older choice.
        QVERIFY(SettingsStore::instance().drain(std::chrono::seconds(10)));
        const QByteArray file = rig.session.data.read(QStringLiteral("player_settings.json"));
        const auto json = nlohmann::ordered_json::parse(file.toStdString());
        // The snapped value is what gets written, not the 125 that was asked for.
        QCOMPARE(json["danmakuDisplay"]["speed"].get<int>(), 100);
        QCOMPARE(json["dmEnabled"].get<bool>(), true);
    }
};

QTEST_MAIN(TestDanmakuLook)
#include "tst_danmaku_look.moc"
