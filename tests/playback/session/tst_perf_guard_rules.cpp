// The performance guard's decisions: the strike threshold, the order of its
// steps, the lower quality of a 4K video and the user interface's frame window.
#include "playback/session/PerfGuardRules.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace tavik;
using namespace std::chrono_literals;

namespace {
// The defaults give an option that findLowerQuality may choose: open to the viewer and with an
// address. A row then spells out only the property it is about, such as an empty url that has the
// option passed over.
QualityOption option(const QString &label, bool vip = false, const QString &url = QStringLiteral("https://x.test/a"))
{
    QualityOption o;
    o.label = label;
    o.vipOnly = vip;
    o.url = url;
    return o;
}
} // namespace

// The rules are called with plain values, so no player or timer is involved. A _data slot fills
// the table for the slot of the same name, which Qt Test runs once per row; a column's type has to
// match the one in its QFETCH.
class TestPerfGuardRules : public QObject {
    Q_OBJECT
private slots:
    void strike_data()
    {
        QTest::addColumn<int>("vo");
        QTest::addColumn<int>("decoder");
        QTest::addColumn<int>("mistimed");
        QTest::addColumn<int>("delayed");
        QTest::addColumn<double>("fps");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<bool>("strike");
        // The four counts are added up and held against a limit. At 60 fps, 5 s hold 300 frames,
        // and 24 drops (8 %) strike while 23 do not. At 24 fps the same share of 120 frames would
        // be 9.6, yet 11 drops pass and 12 strike: 12 is the least that counts.
        QTest::newRow("24 fps, 12 drops") << 12 << 0 << 0 << 0 << 24.0 << 5.0 << true;
        QTest::newRow("24 fps, 11 drops") << 11 << 0 << 0 << 0 << 24.0 << 5.0 << false;
        QTest::newRow("30 fps, 10 decoder + 3 output") << 3 << 10 << 0 << 0 << 30.0 << 5.0 << true;
        QTest::newRow("30 fps, 11 in all") << 3 << 8 << 0 << 0 << 30.0 << 5.0 << false;
        QTest::newRow("60 fps, 23") << 23 << 0 << 0 << 0 << 60.0 << 5.0 << false;
        QTest::newRow("60 fps, 24") << 24 << 0 << 0 << 0 << 60.0 << 5.0 << true;
        // Without a usable frame rate no share can be worked out, so the minimum of 12 decides
        // alone. NaN has its own row because a plain test for fps <= 0 is false for it.
        QTest::newRow("no frame rate, 12") << 12 << 0 << 0 << 0 << 0.0 << 5.0 << true;
        QTest::newRow("not a number rate, 12") << 6 << 6 << 0 << 0 << std::nan("") << 5.0 << true;
        QTest::newRow("mistimed and delayed count") << 0 << 0 << 7 << 6 << 30.0 << 5.0 << true;
        // Added as it stands, -20 would give a sum of -8 and hide the 12 decoder drops, so it has
        // to count as 0.
        QTest::newRow("negative deltas are none") << -20 << 12 << 0 << 0 << 30.0 << 5.0 << true;
        QTest::newRow("nothing dropped") << 0 << 0 << 0 << 0 << 30.0 << 5.0 << false;
        QTest::newRow("no interval") << 50 << 0 << 0 << 0 << 30.0 << 0.0 << false;
        QTest::newRow("interval not a number") << 50 << 0 << 0 << 0 << 30.0 << std::nan("") << false;
    }
    void strike()
    {
        QFETCH(int, vo);
        QFETCH(int, decoder);
        QFETCH(int, mistimed);
        QFETCH(int, delayed);
        QFETCH(double, fps);
        QFETCH(double, seconds);
        QFETCH(bool, strike);
        QCOMPARE(isPerfStrike(vo, decoder, mistimed, delayed, fps, seconds), strike);
    }

    void action_data()
    {
        QTest::addColumn<QStringList>("tried");
        QTest::addColumn<bool>("danmakuOn");
        QTest::addColumn<int>("cap");
        QTest::addColumn<bool>("uhd");
        QTest::addColumn<bool>("lower");
        QTest::addColumn<QString>("action");
        // A limit of 0 means none. The limit step is chosen while the present limit is absent or
        // above 30; at 30 it would change nothing, so the choice moves on to switching the
        // comments off.
        QTest::newRow("comments on, no limit") << QStringList{} << true << 0 << false << false << "danmaku-fps-cap";
        QTest::newRow("comments on, limit 60") << QStringList{} << true << 60 << false << false << "danmaku-fps-cap";
        QTest::newRow("comments on, limit 30") << QStringList{} << true << 30 << false << false << "danmaku-off";
        // A lower quality is possible here too, but the steps for the comments come first.
        QTest::newRow("cap tried") << QStringList{"danmaku-fps-cap"} << true << 30 << true << true << "danmaku-off";
        QTest::newRow("comments off, 1080p") << QStringList{} << false << 0 << false << true << "";
        QTest::newRow("comments off, 4K") << QStringList{} << false << 0 << true << true << "quality-down";
        QTest::newRow("4K without a lower option") << QStringList{} << false << 0 << true << false << "";
        QTest::newRow("all used") << QStringList{"danmaku-fps-cap", "danmaku-off", "quality-down"} << true << 0 << true
                                  << true << "";
    }
    void action()
    {
        QFETCH(QStringList, tried);
        QFETCH(bool, danmakuOn);
        QFETCH(int, cap);
        QFETCH(bool, uhd);
        QFETCH(bool, lower);
        QFETCH(QString, action);
        // The empty string in the table stands for nullopt, no step left.
        QCOMPARE(choosePerfAction(tried, danmakuOn, cap, uhd, lower).value_or(QString()), action);
    }

    void effectiveCap_data()
    {
        QTest::addColumn<int>("viewer");
        QTest::addColumn<int>("guard"); // -1: none
        QTest::addColumn<int>("cap");
        QTest::newRow("viewer only") << 60 << -1 << 60;
        // A guard value of 0 does not lift the viewer's 60: the lower of the limits above zero
        // wins.
        QTest::newRow("guard override 0") << 60 << 0 << 60;
        QTest::newRow("no viewer limit") << 0 << 30 << 30;
        QTest::newRow("both") << 60 << 30 << 30;
        QTest::newRow("viewer lower") << 24 << 30 << 24;
    }
    void effectiveCap()
    {
        QFETCH(int, viewer);
        QFETCH(int, guard);
        QFETCH(int, cap);
        // The table holds plain ints, so -1 becomes nullopt here; 0 stays a guard value of its
        // own.
        QCOMPARE(effectiveDanmakuFpsCap(viewer, guard < 0 ? std::nullopt : std::optional<int>(guard)), cap);
    }

    void lowerQuality_data()
    {
        QTest::addColumn<QList<QualityOption>>("options");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("chosen");
        // The list is not sorted: 1080P wins over 720P, which stands before it, because the number
        // counts and not the place.
        const QList<QualityOption> ladder{option("4K HEVC", true), option("720P"), option("1080P"), option("480P")};
        QTest::newRow("1080 over 720") << ladder << "4K HEVC" << "1080P";
        // The current label is matched without regard to outer spaces or case, so 1080P is not
        // offered as its own replacement.
        QTest::newRow("not the current") << QList<QualityOption>{option("1080P"), option("720P")} << " 1080p "
                                         << "720P";
        QTest::newRow("VIP and 4K options left out")
            << QList<QualityOption>{option("1080P", true), option("2160P"), option("UHD"), option("720P")} << "4K"
            << "720P";
        QTest::newRow("no address") << QList<QualityOption>{option("1080P", false, QString()), option("360P")} << "4K"
                                    << "360P";
        QTest::newRow("no number: earliest of the zeros")
            << QList<QualityOption>{option("流畅"), option("标清")} << "4K" << "流畅";
        QTest::newRow("ties: the earliest")
            << QList<QualityOption>{option("1080P A"), option("1080P B")} << "4K" << "1080P A";
        QTest::newRow("none") << QList<QualityOption>{option("4K")} << "4K" << "";
    }
    void lowerQuality()
    {
        QFETCH(QList<QualityOption>, options);
        QFETCH(QString, current);
        QFETCH(QString, chosen);
        const std::optional<QualityOption> found = findLowerQuality(options, current);
        QCOMPARE(found ? found->label : QString(), chosen);
    }

    void uhd_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("uhd");
        QTest::newRow("label 4K") << "4K" << 0 << 0 << true;
        // The label is enough; a 1080p picture size does not overrule it.
        QTest::newRow("label 2160P") << "2160P" << 1920 << 1080 << true;
        QTest::newRow("label uhd") << "超清 UHD" << 0 << 0 << true;
        QTest::newRow("3840 x 2160") << "1080P" << 3840 << 2160 << true;
        QTest::newRow("portrait 2160 x 3840") << "" << 2160 << 3840 << true;
        QTest::newRow("3800 x 1999") << "" << 3800 << 1999 << false;
        QTest::newRow("unknown size") << "1080P" << 0 << 0 << false;
    }
    void uhd()
    {
        QFETCH(QString, label);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, uhd);
        QCOMPARE(isUhdQuality(label, width, height), uhd);
    }

    void frameWindow()
    {
        UiFrameWindow window;
        // Build and raster time are added to judge a frame: 8, 17 and 34 ms here. The third frame
        // is over both limits and counts in jank16 as well as in jank33, hence 2 and 1.
        addFrameTimings(window, 4000us, 4000us);
        addFrameTimings(window, 10000us, 7000us);   // 17.0 ms
        addFrameTimings(window, 20000us, 14000us);  // 34.0 ms
        QCOMPARE(formatUiFrameSnapshot(window),
                 QStringLiteral("frames=3 jank16=2 jank33=1 worstBuild=20.0ms worstRaster=14.0ms"));
        // Formatting left the window untouched, so it can still be taken. Taking returns the
        // counts and empties the window, which keeps a frame out of two reports.
        const UiFrameWindow taken = takeUiFrameSnapshot(window);
        QCOMPARE(taken.frames, 3);
        QCOMPARE(window, UiFrameWindow{});
    }
};

QTEST_MAIN(TestPerfGuardRules)
#include "tst_perf_guard_rules.moc"
