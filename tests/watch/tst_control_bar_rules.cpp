// The control bar's rules: what of the row shows at each width (every
// threshold and just below it, and widths that are not finite), the seek
// bar's inputs from a position, and the time text; the menus' options
// (quality dedupe, speed labels, enhancement choices) and the panel's shift.
#include "ControlBarMenus.h"
#include "ControlBarRules.h"

#include <QtTest>
#include <limits>

using namespace tavik;
using namespace std::chrono_literals;

// Checks the plain functions behind the control bar against tables of inputs and expected results,
// with no window and no player. For a function with a partner ending in _data, Qt Test runs the
// partner first and then the function once per row, which reads its columns by name through QFETCH
// or QTEST. Layout, seek bar and time results come from ControlBarRules; the menus arrive as lists
// of maps, read by keys such as "label", "value" and "selected". The functions share no state, so
// each can run alone.
class TestControlBarRules : public QObject {
    Q_OBJECT
private slots:
    void layoutByWidth_data()
    {
        QTest::addColumn<double>("width");
        // time, volume, quality, danmaku input, speed, enhancement
        QTest::addColumn<QString>("shown");
        // One letter stands for each control shown and a dash for each one hidden, in a fixed
        // order. Controls only join as the width grows, and each threshold belongs to the wider
        // layout: 360 already shows the time.
        QTest::newRow("0") << 0.0 << "------";
        QTest::newRow("359") << 359.0 << "------";
        QTest::newRow("360") << 360.0 << "T-----";
        QTest::newRow("419") << 419.0 << "T-----";
        QTest::newRow("420") << 420.0 << "TV----";
        // Rounding the width first would give 460 and show the quality control, so the comparison
        // must use the fraction as it is.
        QTest::newRow("459.5") << 459.5 << "TV----";
        QTest::newRow("460") << 460.0 << "TVQ---";
        QTest::newRow("519") << 519.0 << "TVQ---";
        QTest::newRow("520") << 520.0 << "TVQD--";
        QTest::newRow("649") << 649.0 << "TVQD--";
        QTest::newRow("650") << 650.0 << "TVQDS-";
        QTest::newRow("779") << 779.0 << "TVQDS-";
        QTest::newRow("780") << 780.0 << "TVQDSE";
        // A finite negative width hides everything, like 0, but the widths below that are not
        // finite show everything, even minus infinity. A bare `width >= limit` is false for NaN
        // and minus infinity, so they need a case of their own.
        QTest::newRow("-5") << -5.0 << "------";
        QTest::newRow("+inf") << std::numeric_limits<double>::infinity() << "TVQDSE";
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << "TVQDSE";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "TVQDSE";
    }
    void layoutByWidth()
    {
        QFETCH(double, width);
        QFETCH(QString, shown);
        const ControlBarLayout l = ControlBarRules::layoutFor(width);
        const QString got = QString(l.showTime ? "T" : "-") + (l.showVolume ? "V" : "-") + (l.showQuality ? "Q" : "-")
            + (l.showDanmakuInput ? "D" : "-") + (l.showSpeed ? "S" : "-") + (l.showEnhance ? "E" : "-");
        QCOMPARE(got, shown);
    }

    void seekBarInputs_data()
    {
        QTest::addColumn<qint64>("positionUs");
        QTest::addColumn<qint64>("durationUs");
        QTest::addColumn<qint64>("bufferedUs");
        QTest::addColumn<double>("durationMs");
        QTest::addColumn<double>("played");
        QTest::addColumn<double>("buffered");
        // 300 s of 1200 s played gives 0.25, and 600 s buffered gives 0.5.
        QTest::newRow("quarter") << qint64(300'000'000) << qint64(1'200'000'000) << qint64(600'000'000) << 1'200'000.0
                                 << 0.25 << 0.5;
        // Microseconds are cut to whole milliseconds.
        QTest::newRow("sub-ms") << qint64(999) << qint64(1'999) << qint64(0) << 1.0 << 0.0 << 0.0;
        // An unknown duration is passed on as 1 ms, which keeps the division defined.
        QTest::newRow("unknown duration, at start") << qint64(0) << qint64(0) << qint64(0) << 1.0 << 0.0 << 0.0;
        // 5000 ms over the substitute 1 ms would be 5000, so the fraction is capped at 1; the
        // buffered one likewise.
        QTest::newRow("unknown duration, playing") << qint64(5'000'000) << qint64(0) << qint64(9'000'000) << 1.0
                                                   << 1.0 << 1.0;
        // 90 s of 60 s would be 1.5 and the buffered 120 s would be 2; both are capped at 1.
        QTest::newRow("past the end") << qint64(90'000'000) << qint64(60'000'000) << qint64(120'000'000) << 60'000.0
                                      << 1.0 << 1.0;
        // Values below zero are raised to 0, so both fractions stay between 0 and 1.
        QTest::newRow("negative") << qint64(-3'000'000) << qint64(60'000'000) << qint64(-1) << 60'000.0 << 0.0 << 0.0;
    }
    void seekBarInputs()
    {
        QFETCH(qint64, positionUs);
        QFETCH(qint64, durationUs);
        QFETCH(qint64, bufferedUs);
        PlaybackPosition p;
        p.position = std::chrono::microseconds(positionUs);
        p.duration = std::chrono::microseconds(durationUs);
        p.buffered = std::chrono::microseconds(bufferedUs);
        const SeekBarInputs in = ControlBarRules::seekBarInputs(p);
        QTEST(in.durationMs, "durationMs");
        QTEST(in.playedFraction, "played");
        QTEST(in.bufferedFraction, "buffered");
    }

    void timeText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "00:00";
        // Seconds are cut, not rounded; rounding would show 01:00 before the minute is over.
        QTest::newRow("59.9") << 59.9 << "00:59";
        QTest::newRow("3599") << 3599.0 << "59:59";
        // The hours appear only from 3600 s on, and each part has at least two digits.
        QTest::newRow("3600") << 3600.0 << "01:00:00";
        QTest::newRow("36005") << 36005.0 << "10:00:05";
        // NaN has no whole number of seconds, so it is shown as zero.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "00:00";
    }
    void timeText()
    {
        QFETCH(double, seconds);
        QTEST(ControlBarRules::formatControlBarTime(seconds), "text");
    }
    // Panel 144 wide, window 800 wide, offset x 0.
    void popoverShift_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("windowWidth");
        QTest::addColumn<double>("centre");
        QTest::addColumn<double>("shift");
        QTest::newRow("centred") << 144.0 << 800.0 << 400.0 << 0.0;
        // Centred on 40, the panel would start at 40 - 72 = -32. It has to start at 12 or later,
        // hence a shift of 44.
        QTest::newRow("near left") << 144.0 << 800.0 << 40.0 << 44.0;
        QTest::newRow("at 12 left") << 144.0 << 800.0 << 84.0 << 0.0;
        // The panel would end at 780 + 72 = 852, but 12 px must stay free on the right, so it may
        // end at 788: a shift of -64.
        QTest::newRow("near right") << 144.0 << 800.0 << 780.0 << -64.0;
        // A 144 px panel cannot keep both margins in 100 px. The left one is kept: -22 + 34 = 12.
        QTest::newRow("narrow window: left wins") << 144.0 << 100.0 << 50.0 << 34.0;
        // Without a panel width or a window width there is nothing to fit, so the shift is 0 even
        // for a centre near the edge.
        QTest::newRow("no width") << 0.0 << 800.0 << 780.0 << 0.0;
        QTest::newRow("no window") << 144.0 << 0.0 << 780.0 << 0.0;
    }
    void popoverShift()
    {
        QFETCH(double, width);
        QFETCH(double, windowWidth);
        QFETCH(double, centre);
        QTEST(popoverShiftX(width, windowWidth, centre, 0.0), "shift");
    }

    void qualityDedupe_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("keptUrls");
        // The URLs carry the index of their option, so "u0" proves that the first of the equal
        // labels is the one kept.
        QTest::newRow("1080P twice and empty") << QStringList{"1080P", " 1080P ", ""} << QStringList{"1080P"}
                                               << QStringList{"u0"};
        // Labels are compared without their outer blanks, but the kept option is not changed: "
        // 720P" stays as it came, and "u1" is dropped as its duplicate.
        QTest::newRow("blank first keeps its label")
            << QStringList{" 720P", "720P", "1080P"} << QStringList{" 720P", "1080P"} << QStringList{"u0", "u2"};
        // Labels of blanks alone are dropped as well, so the result can be an empty list.
        QTest::newRow("all empty") << QStringList{"", "  "} << QStringList{} << QStringList{};
    }
    void qualityDedupe()
    {
        QFETCH(QStringList, labels);
        QList<QualityOption> options;
        for (qsizetype i = 0; i < labels.size(); ++i)
            options.append(QualityOption{QStringLiteral("u%1").arg(i), {}, labels[i], false});
        QStringList kept, urls;
        for (const QualityOption &o : dedupeQualityOptions(options)) {
            kept << o.label;
            urls << o.url;
        }
        QTEST(kept, "kept");
        QTEST(urls, "keptUrls");
    }

    // The rows' keys and selection; an empty list gives one row of the label.
    void qualityMenuRows()
    {
        QualityMenuSlice slice;
        slice.qualityLabel = QStringLiteral("1080P");
        // The first two options merge into one row that keeps the URL "a" and the vip mark of the
        // first. The label "1080P" selects that row, which is why hasVipOptionSelected() is true.
        slice.qualityOptions = makeQualityOptionList({QualityOption{"a", {}, "1080P", true},
                                                      QualityOption{"b", {}, " 1080P ", false},
                                                      QualityOption{"c", {}, "720P", false}});
        QVariantList rows = ControlBarMenus::qualityOptions(slice);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].toMap().value("value").toString(), QStringLiteral("1080P|a"));
        QVERIFY(rows[0].toMap().value("selected").toBool());
        QVERIFY(rows[0].toMap().value("vip").toBool());
        QVERIFY(!rows[1].toMap().value("selected").toBool());
        QVERIFY(ControlBarMenus::hasVipOptionSelected(slice));

        slice.qualityOptions = noQualityOptions();
        slice.qualityLabel = QStringLiteral("默认");
        rows = ControlBarMenus::qualityOptions(slice);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].toMap().value("label").toString(), QStringLiteral("默认"));
        // The substitute row has no URL, so its key ends at the bar. It carries no vip mark
        // either, as the last check shows.
        QCOMPARE(rows[0].toMap().value("value").toString(), QStringLiteral("默认|"));
        QVERIFY(!ControlBarMenus::hasVipOptionSelected(slice));
    }

    void speedMenu_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QString>("selected");
        // At normal speed the anchor shows the menu's name instead of a number, while the row for
        // it is still "1.0x".
        QTest::newRow("1") << 1.0 << "倍速" << "1.0x";
        QTest::newRow("1.5") << 1.5 << "1.50x" << "1.50x";
        // No row lies near 1.1, so none is selected, yet the anchor still shows the true speed.
        QTest::newRow("1.1 selects none") << 1.1 << "1.10x" << "";
        // Row selection allows a small difference, here 0.004, but the anchor does not treat 0.996
        // as normal speed: it rounds to "1.00x" instead of showing the name.
        QTest::newRow("0.996 near 1") << 0.996 << "1.00x" << "1.0x";
    }
    void speedMenu()
    {
        QFETCH(double, speed);
        QTEST(ControlBarMenus::speedAnchorLabel(speed), "anchor");
        QStringList labels;
        QString selected;
        for (const QVariant &row : ControlBarMenus::speedOptions(speed)) {
            labels << row.toMap().value("label").toString();
            if (row.toMap().value("selected").toBool())
                selected = labels.last();
        }
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(labels, (QStringList{"0.50x", "0.75x", "1.0x", "1.25x", "1.50x", "2.00x", "3.00x", "4.00x", "5.00x"}));
        QTEST(selected, "selected");
    }

    void enhanceChoice_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("chosen");
        // An empty result means there is nothing to switch: the value is a heading, the mode
        // already in use, or not a known mode.
        QTest::newRow("header") << "label-super" << "off" << "";
        QTest::newRow("same mode") << "quality" << "quality" << "";
        QTest::newRow("another") << "max" << "off" << "max";
        QTest::newRow("unknown") << "ultra" << "off" << "";
    }
    void enhanceChoice()
    {
        QFETCH(QString, value);
        QFETCH(QString, current);
        QTEST(ControlBarMenus::enhanceChoice(value, current), "chosen");
    }

    void enhanceLabels()
    {
        // With enhancement off the label names the feature itself; otherwise it names the mode.
        QCOMPARE(ControlBarMenus::enhanceModeLabel("off"), QStringLiteral("视频增强"));
        QCOMPARE(ControlBarMenus::enhanceModeLabel("efficiency"), QStringLiteral("效率模式"));
        const QVariantList rows = ControlBarMenus::enhanceOptions("max");
        QCOMPARE(rows.size(), 5);
        // The first row is a heading, marked by the "header" key. "max" is the fifth and last row,
        // index 4.
        QVERIFY(rows[0].toMap().value("header").toBool());
        QCOMPARE(rows[0].toMap().value("label").toString(), QStringLiteral("超分"));
        QVERIFY(rows[4].toMap().value("selected").toBool());
    }
};

// Only a core application is created here, so the functions under test must work without a GUI.
QTEST_GUILESS_MAIN(TestControlBarRules)
#include "tst_control_bar_rules.moc"
