/*
 * Pins how the viewer's look, a font scale and a playback rate turn into renderer options, and the
 * helpers that decide when a repaint is due. Most tests fill a DanmakuLookInputs, pass it to
 * buildDanmakuRenderOptions and compare single fields, while danmakuFontScale,
 * danmakuRepaintInterval and danmakuRepaintDue are also called directly with tabled values. The
 * tables sit on the limits, where a change of rounding or clamping shows first. The last test
 * fixes which fields count when two sets of options are compared.
 */
#include "danmaku/DanmakuRenderOptions.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace tavik;

// The renderer options the player derives from the viewer's look.
class TestDanmakuRenderOptions : public QObject {
    Q_OBJECT
private slots:
    // These values come from default inputs passed through the builder and differ from those of a
    // bare DanmakuRenderOptions, checked in the next test. Mixing the two up would change the font
    // size from 21 to 16 and the frame cap from none to 60.
    void playerDefaults()
    {
        const DanmakuRenderOptions o = buildDanmakuRenderOptions(DanmakuLookInputs{});
        QCOMPARE(o.fontSize, 21.0);
        QCOMPARE(o.fontWeightIndex, 3);
        QCOMPARE(o.fontFamily, std::optional<QString>(QStringLiteral("HarmonyOS Sans SC")));
        QCOMPARE(o.area, 1.0);
        QCOMPARE(o.scrollSeconds, 10.0);
        QCOMPARE(o.scrollMillis, 10000.0);
        QCOMPARE(o.opacity, 1.0);
        QCOMPARE(o.staticSeconds, 4.5);
        QCOMPARE(o.staticMillis, 4500.0);
        QCOMPARE(o.strokeWidth, 2.0);
        QCOMPARE(o.lineHeight, 1.45);
        QCOMPARE(o.fpsCap, 0);
    }

    void recordDefaults()
    {
        const DanmakuRenderOptions o;
        QCOMPARE(o.fontSize, 16.0);
        QCOMPARE(o.fontWeightIndex, 4);
        // No family is set in a bare record, whereas the builder fills one in.
        QVERIFY(!o.fontFamily);
        QCOMPARE(o.strokeWidth, 1.5);
        QCOMPARE(o.lineHeight, 1.6);
        QCOMPARE(o.fpsCap, 60);
        QCOMPARE(o.staticMillis, 5000.0);
    }

    // The finite rows fit 1 + (height / 720 - 1) / 2, rounded to a tenth and held between 1 and 2.
    // For 1080 that is 1.25, which rounds up to 1.3; for 4320 it would be 3.5 and stops at 2.
    // Zero, negative, infinite and NaN heights all give 1, so an unbounded height does not lead to
    // the largest scale.
    void fontScale_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("scale");
        QTest::newRow("720") << 720.0 << 1.0;
        QTest::newRow("below") << 300.0 << 1.0;
        QTest::newRow("800") << 800.0 << 1.1;
        QTest::newRow("900") << 900.0 << 1.1;
        QTest::newRow("1080 (12.5 to 13)") << 1080.0 << 1.3;
        QTest::newRow("1440") << 1440.0 << 1.5;
        QTest::newRow("2160") << 2160.0 << 2.0;
        QTest::newRow("4320") << 4320.0 << 2.0;
        QTest::newRow("0") << 0.0 << 1.0;
        QTest::newRow("negative") << -5.0 << 1.0;
        QTest::newRow("unbounded") << std::numeric_limits<double>::infinity() << 1.0;
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 1.0;
    }
    void fontScale()
    {
        QFETCH(double, height);
        QFETCH(double, scale);
        QCOMPARE(danmakuFontScale(height), scale);
    }

    // The scale applies to the outline as well as to the font: 21 × 1.3 = 27.3 and 2 × 1.3 = 2.6.
    // Scaling only one of them would change how heavy the outline looks against the text.
    void layerAt1080()
    {
        DanmakuLookInputs inputs;
        inputs.fontScale = danmakuFontScale(1080);
        const DanmakuRenderOptions o = buildDanmakuRenderOptions(inputs);
        QVERIFY(std::abs(o.fontSize - 27.3) < 1e-9);
        QVERIFY(std::abs(o.strokeWidth - 2.6) < 1e-9);
    }

    // The seconds are 2000 / (speed × rate), held between 5 and 14. Speed 200 at rate 3 would give
    // 3.33 and is raised to 5; at rate 0.5 it would give 20 and is lowered to 14. Speeds 150 and
    // 300 at rate 1 fall between the limits and keep their exact quotients.
    void scrollSeconds_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<double>("rate");
        QTest::addColumn<double>("seconds");
        QTest::newRow("200 at 2.0") << 200 << 2.0 << 5.0;
        QTest::newRow("200 at 3.0 (clamped)") << 200 << 3.0 << 5.0;
        QTest::newRow("200 at 0.5") << 200 << 0.5 << 14.0;
        QTest::newRow("speed 50 counts as 80") << 50 << 1.0 << 14.0;
        QTest::newRow("preset 100") << 100 << 1.0 << 14.0;
        QTest::newRow("preset 150") << 150 << 1.0 << 2000.0 / 150;
        QTest::newRow("preset 300") << 300 << 1.0 << 2000.0 / 300;
        QTest::newRow("rate 20 counts as 8") << 80 << 20.0 << 5.0;
    }
    void scrollSeconds()
    {
        QFETCH(int, speed);
        QFETCH(double, rate);
        QFETCH(double, seconds);
        DanmakuLookInputs inputs;
        inputs.look.danmakuSpeed = speed;
        const DanmakuRenderOptions o = buildDanmakuRenderOptions(inputs, rate);
        QCOMPARE(o.scrollSeconds, seconds);
        // The milliseconds are derived from the seconds after clamping, so the two fields cannot
        // disagree.
        QCOMPARE(o.scrollMillis, seconds * 1000);
    }

    // Without a second argument the look's own playback speed is the rate; an explicit rate
    // replaces it. Speed 2 gives 2000 / (200 × 2) = 5 seconds, and an explicit 1 gives 10 again.
    void rateDefaultsToPlaybackSpeed()
    {
        DanmakuLookInputs inputs;
        inputs.look.playbackSpeed = 2.0;
        QCOMPARE(buildDanmakuRenderOptions(inputs).scrollSeconds, 5.0);
        QCOMPARE(buildDanmakuRenderOptions(inputs, 1.0).scrollSeconds, 10.0);
    }

    // Values outside the allowed range are moved to its nearest end, not rejected: font size 80
    // becomes 35, 3 percent of the area becomes 0.1 and 5 percent opacity becomes 0.2. The
    // percentages come out as fractions.
    void clampsTheLook()
    {
        DanmakuLookInputs inputs;
        inputs.look.fontSize = 80;
        inputs.look.areaPercent = 3;
        inputs.look.opacityPercent = 5;
        const DanmakuRenderOptions o = buildDanmakuRenderOptions(inputs);
        QCOMPARE(o.fontSize, 35.0);
        QCOMPARE(o.area, 0.1);
        QCOMPARE(o.opacity, 0.2);
    }

    // The smaller of limit and override wins, and 0 on either side means that side sets no cap: 60
    // with 0 stays 60, while 0 with 30 becomes 30. The interval is 1000 / cap cut to whole
    // milliseconds, so 60 gives 16 and not 17; without a cap it is 0.
    void fpsCap_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("override");
        QTest::addColumn<int>("cap");
        QTest::addColumn<int>("interval");
        // -1: no override.
        QTest::newRow("60 with override 30") << 60 << 30 << 30 << 33;
        QTest::newRow("0 with override 30") << 0 << 30 << 30 << 33;
        QTest::newRow("30 without override") << 30 << -1 << 30 << 33;
        QTest::newRow("0 without override") << 0 << -1 << 0 << 0;
        QTest::newRow("60 with override 0") << 60 << 0 << 60 << 16;
        QTest::newRow("30 with override 60") << 30 << 60 << 30 << 33;
    }
    void fpsCap()
    {
        QFETCH(int, limit);
        QFETCH(int, override);
        QFETCH(int, cap);
        QFETCH(int, interval);
        DanmakuLookInputs inputs;
        inputs.look.fpsLimit = limit;
        // An override of 0 is still stored, so that it can be told apart from no override at all;
        // only -1 leaves the field unset.
        if (override >= 0)
            inputs.fpsOverride = override;
        const DanmakuRenderOptions o = buildDanmakuRenderOptions(inputs);
        QCOMPARE(o.fpsCap, cap);
        QCOMPARE(danmakuRepaintInterval(o.fpsCap), interval);
    }

    // A repaint is due up to half a display frame before the interval has passed. With cap 30 on
    // 60 Hz that is 33 - 8.3 = 24.7, so 24 ms is too soon and 25 ms is enough. With cap 60 it is
    // 16 - 8.3 = 7.7, which refuses 7 and accepts 9. Without this slack, a frame arriving slightly
    // early would be skipped and the repaint would slip by a whole display frame.
    void repaintDue_data()
    {
        QTest::addColumn<int>("cap");
        QTest::addColumn<double>("displayFrame");
        QTest::addColumn<int>("sinceLast");
        QTest::addColumn<bool>("due");
        // 30 on a 60 Hz display: the second frame after a repaint, even when
        // it comes a few milliseconds early; never the first.
        QTest::newRow("30, one frame") << 30 << 1000.0 / 60 << 17 << false;
        QTest::newRow("30, one late frame") << 30 << 1000.0 / 60 << 24 << false;
        QTest::newRow("30, two early frames") << 30 << 1000.0 / 60 << 25 << true;
        QTest::newRow("30, two frames") << 30 << 1000.0 / 60 << 33 << true;
        QTest::newRow("60, an early frame") << 60 << 1000.0 / 60 << 9 << true;
        QTest::newRow("60, half a frame") << 60 << 1000.0 / 60 << 7 << false;
        QTest::newRow("30 on 30 Hz, each frame") << 30 << 1000.0 / 30 << 17 << true;
        QTest::newRow("no cap") << 0 << 1000.0 / 60 << 0 << true;
    }
    void repaintDue()
    {
        QFETCH(int, cap);
        QFETCH(double, displayFrame);
        QFETCH(int, sinceLast);
        QFETCH(bool, due);
        QCOMPARE(danmakuRepaintDue(sinceLast, cap, displayFrame), due);
    }

    // Two sets of options that differ only in the milliseconds or in these switches compare equal,
    // so code that uses this comparison to detect a change will not notice them.
    void equalityIgnoresMillisAndSwitches()
    {
        DanmakuRenderOptions a;
        DanmakuRenderOptions b;
        b.scrollMillis = 1;
        b.staticMillis = 2;
        b.hideTop = true;
        b.safeArea = false;
        QVERIFY(a == b);
        b.opacity = 0.5;
        QVERIFY(!(a == b));
        DanmakuRenderOptions n;
        n.fontSize = std::numeric_limits<double>::quiet_NaN();
        // NaN is unequal to itself, so options holding one never compare equal, not even to
        // themselves.
        QVERIFY(!(n == n));
    }
};

// The options are plain values that need no window or fonts, so the application runs without a
// GUI.
QTEST_GUILESS_MAIN(TestDanmakuRenderOptions)
#include "tst_danmaku_render_options.moc"
