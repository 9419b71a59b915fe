// The danmaku bar's layout by width, the preset track's pick, the nearest
// preset of a value and the frame-rate chips.
#include "danmaku/DanmakuBarRules.h"

#include <QtTest>
#include <limits>

using namespace tavik;

// Qt Test runs each test slot once per row of the slot named the same with _data added, so the
// columns there and the QFETCH names here must match in name and type.
class TestDanmakuBarRules : public QObject {
    Q_OBJECT
private slots:
    // Rows sit on both sides of each threshold: the switch comes at 190, the gap doubles from 6 to
    // 12 at 240 and the settings come at 245. Infinity and NaN must give the same full layout as
    // 460, not the bare input.
    void layout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("showSwitch");
        QTest::addColumn<bool>("showSettings");
        QTest::addColumn<double>("gap");
        QTest::newRow("189: the input alone") << 189.0 << false << false << 6.0;
        QTest::newRow("190: the switch") << 190.0 << true << false << 6.0;
        QTest::newRow("239: still compact") << 239.0 << true << false << 6.0;
        QTest::newRow("240: wide gaps") << 240.0 << true << false << 12.0;
        QTest::newRow("244") << 244.0 << true << false << 12.0;
        QTest::newRow("245: the settings") << 245.0 << true << true << 12.0;
        QTest::newRow("infinite: as 460") << std::numeric_limits<double>::infinity() << true << true << 12.0;
        QTest::newRow("not a number: as 460") << std::numeric_limits<double>::quiet_NaN() << true << true << 12.0;
    }
    void layout()
    {
        QFETCH(double, width);
        QFETCH(bool, showSwitch);
        QFETCH(bool, showSettings);
        QFETCH(double, gap);
        const DanmakuBarLayout l = DanmakuBarLayout::forWidth(width);
        QCOMPARE(l.showSwitch, showSwitch);
        QCOMPARE(l.showSettings, showSettings);
        QCOMPARE(l.gap(), gap);
        // The compact flag and the gap must change together, so compact holds at 239 and no longer
        // at 240.
        QCOMPARE(l.compact, gap == 6.0);
    }

    // Four presets over 200 make slices of 50: x 80 lies in the second, x 100 already opens the
    // third. Points off the track clamp to the first or last index.
    void trackPick_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::newRow("40 %: second") << 80.0 << 200.0 << 4 << 1;
        QTest::newRow("exactly 50 %: third") << 100.0 << 200.0 << 4 << 2;
        QTest::newRow("85 %: fourth") << 170.0 << 200.0 << 4 << 3;
        QTest::newRow("left of the track") << -30.0 << 200.0 << 4 << 0;
        QTest::newRow("right of the track") << 260.0 << 200.0 << 4 << 3;
        QTest::newRow("width 0 counts as 1") << 0.6 << 0.0 << 3 << 1;
        QTest::newRow("one preset") << 150.0 << 200.0 << 1 << 0;
    }
    void trackPick()
    {
        QFETCH(double, x);
        QFETCH(double, width);
        QFETCH(int, count);
        QFETCH(int, index);
        QCOMPARE(presetTrackIndexAt(x, width, count), index);
    }

    // 125 is 25 away from both 100 and 150, and the earlier index wins the tie.
    void nearestIndex_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("index");
        QTest::newRow("on a preset") << 150.0 << 1;
        QTest::newRow("tie to the earlier") << 125.0 << 0;
        QTest::newRow("beyond the last") << 1000.0 << 3;
        QTest::newRow("nearer the third") << 190.0 << 2;
    }
    void nearestIndex()
    {
        QFETCH(double, value);
        QFETCH(int, index);
        // The expected indexes depend on the values in this list, so changed speed presets need
        // new rows.
        const QVariantList speeds = DanmakuBarRules().speedPresets();
        QCOMPARE(DanmakuBarRules::nearestPresetIndex(value, speeds), index);
    }

    // With no limit the chip "不限" is the selected one.
    void fpsChips()
    {
        const QVariantList chips = DanmakuBarRules::fpsChips(0);
        QStringList labels;
        // Gathered as a list, so that a second selected chip fails the test just as none would.
        QStringList selected;
        for (const QVariant &chip : chips) {
            const QVariantMap m = chip.toMap();
            labels << m.value(QStringLiteral("label")).toString();
            if (m.value(QStringLiteral("selected")).toBool())
                selected << m.value(QStringLiteral("label")).toString();
        }
        QCOMPARE(labels, (QStringList{QStringLiteral("30"), QStringLiteral("60"), QStringLiteral(u"不限")}));
        QCOMPARE(selected, QStringList{QStringLiteral(u"不限")});
    }
};

// These rules need no window, so a core application is enough. The .moc include must stay because
// the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TestDanmakuBarRules)
#include "tst_danmaku_bar_rules.moc"
