// The control bar's rules: what of the row shows at each width (every
// threshold and just below it, and widths that are not finite), the seek
// bar's inputs from a position, and the time text.
#include "ControlBarRules.h"

#include <QtTest>
#include <limits>

using namespace tavik;
using namespace std::chrono_literals;

class TestControlBarRules : public QObject {
    Q_OBJECT
private slots:
    void layoutByWidth_data()
    {
        QTest::addColumn<double>("width");
        // time, volume, quality, danmaku input, speed, enhancement
        QTest::addColumn<QString>("shown");
        QTest::newRow("0") << 0.0 << "------";
        QTest::newRow("359") << 359.0 << "------";
        QTest::newRow("360") << 360.0 << "T-----";
        QTest::newRow("419") << 419.0 << "T-----";
        QTest::newRow("420") << 420.0 << "TV----";
        QTest::newRow("459.5") << 459.5 << "TV----";
        QTest::newRow("460") << 460.0 << "TVQ---";
        QTest::newRow("519") << 519.0 << "TVQ---";
        QTest::newRow("520") << 520.0 << "TVQD--";
        QTest::newRow("649") << 649.0 << "TVQD--";
        QTest::newRow("650") << 650.0 << "TVQDS-";
        QTest::newRow("779") << 779.0 << "TVQDS-";
        QTest::newRow("780") << 780.0 << "TVQDSE";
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
        QTest::newRow("quarter") << qint64(300'000'000) << qint64(1'200'000'000) << qint64(600'000'000) << 1'200'000.0
                                 << 0.25 << 0.5;
        // Microseconds are cut to whole milliseconds.
        QTest::newRow("sub-ms") << qint64(999) << qint64(1'999) << qint64(0) << 1.0 << 0.0 << 0.0;
        QTest::newRow("unknown duration, at start") << qint64(0) << qint64(0) << qint64(0) << 1.0 << 0.0 << 0.0;
        QTest::newRow("unknown duration, playing") << qint64(5'000'000) << qint64(0) << qint64(9'000'000) << 1.0
                                                   << 1.0 << 1.0;
        QTest::newRow("past the end") << qint64(90'000'000) << qint64(60'000'000) << qint64(120'000'000) << 60'000.0
                                      << 1.0 << 1.0;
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
        QTest::newRow("59.9") << 59.9 << "00:59";
        QTest::newRow("3599") << 3599.0 << "59:59";
        QTest::newRow("3600") << 3600.0 << "01:00:00";
        QTest::newRow("36005") << 36005.0 << "10:00:05";
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << "00:00";
    }
    void timeText()
    {
        QFETCH(double, seconds);
        QTEST(ControlBarRules::formatControlBarTime(seconds), "text");
    }
};

QTEST_GUILESS_MAIN(TestControlBarRules)
#include "tst_control_bar_rules.moc"
