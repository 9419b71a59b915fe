/*
 * Feeds stored JSON values, well formed or not, to the readers of the player preferences and
 * checks what each one makes of them. Most tests are tables: a slot ending in _data supplies rows,
 * and the slot of the same name runs once per row. The rows mostly hold the value as JSON text,
 * which value() parses, so text, numbers, booleans, objects and absent members fit one column.
 * Unreadable input is expected to give a default, and numbers out of range the nearest limit or
 * preset. Further slots check whole objects and that written values read back unchanged. The tests
 * share no state and need no order.
 */
#include "models/PlayInfo.h"
#include "settings/PlayerPreferences.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace tavik;
using Json = nlohmann::ordered_json;

namespace {
// "missing" stands for an absent member (passed to the readers as null).
Json value(const char *jsonText)
{
    // The bare word is not valid JSON, so it cannot clash with a real row; a stored text of that
    // name would carry quotes. Other malformed row text throws from the parse.
    return QByteArray(jsonText) == "missing" ? Json() : Json::parse(jsonText);
}
} // namespace

class TestPlayerPreferences : public QObject {
    Q_OBJECT
private slots:
    void decodeMode_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        // The mode is stored as an int, matching the "expected" column, and decodeMode casts the
        // parsed mode the same way.
        const auto row = [](const char *name, const char *stored, VideoDecodeMode mode) {
            QTest::newRow(name) << QString::fromUtf8(stored) << int(mode);
        };
        row("dxva2Copy", R"("dxva2Copy")", VideoDecodeMode::Dxva2Copy);
        row("autoSafe", R"("autoSafe")", VideoDecodeMode::AutoSafe);
        // Blanks around the name and its case do not matter: " DXVA2 " reads as "dxva2".
        row("capitals", R"(" DXVA2 ")", VideoDecodeMode::Dxva2);
        row("hardware", R"("hardware")", VideoDecodeMode::Gpu);
        // Although it ends in "-copy", this alias selects Gpu, whereas "dxva2-copy" below keeps
        // its own copy mode.
        row("d3d11va-copy", R"("d3d11va-copy")", VideoDecodeMode::Gpu);
        row("no", R"("no")", VideoDecodeMode::Cpu);
        row("software", R"("Software")", VideoDecodeMode::Cpu);
        row("compatible", R"("compatible")", VideoDecodeMode::Cpu);
        row("safe", R"("safe")", VideoDecodeMode::AutoSafe);
        row("auto-copy", R"("auto-copy")", VideoDecodeMode::AutoCopy);
        row("copy", R"("copy")", VideoDecodeMode::AutoCopy);
        row("dxva2-copy", R"("dxva2-copy")", VideoDecodeMode::Dxva2Copy);
        // From here on nothing is recognised: unknown text, empty text, a number and an absent
        // member all fall back to Auto.
        row("d3d11 has no alias", R"("d3d11")", VideoDecodeMode::Auto);
        row("empty", R"("")", VideoDecodeMode::Auto);
        row("number", "3", VideoDecodeMode::Auto);
        row("missing", "missing", VideoDecodeMode::Auto);
    }
    void decodeMode()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        QCOMPARE(int(parseVideoDecodeMode(value(stored.toUtf8().constData()))), expected);
    }

    // Goes through the lists of all modes, so a mode gets this check only once it is in its list.
    // A name the reader does not know would come back as the fallback and fail.
    void everyWrittenNameReadsBack()
    {
        for (VideoDecodeMode mode : kAllVideoDecodeModes)
            QCOMPARE(parseVideoDecodeMode(Json(videoDecodeModeName(mode).toStdString())), mode);
        for (EnhanceMode mode : kAllEnhanceModes)
            QCOMPARE(parseEnhanceMode(Json(enhanceModeName(mode).toStdString())), mode);
        QCOMPARE(videoDecodeModeLabel(VideoDecodeMode::Cpu), QStringLiteral("CPU兼容"));
        QCOMPARE(enhanceModeLabel(EnhanceMode::Max), QStringLiteral("极致模式"));
    }

    void enhanceMode_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        // Unlike the decode mode, this name is case-sensitive: "Quality" is unknown and gives Off,
        // while blanks around "quality" are still dropped.
        QTest::newRow("capital Q") << R"("Quality")" << int(EnhanceMode::Off);
        QTest::newRow("blanks around") << R"("  quality ")" << int(EnhanceMode::Quality);
        QTest::newRow("efficiency") << R"("efficiency")" << int(EnhanceMode::Efficiency);
        QTest::newRow("number") << "1" << int(EnhanceMode::Off);
        QTest::newRow("missing") << "missing" << int(EnhanceMode::Off);
    }
    void enhanceMode()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        QCOMPARE(int(parseEnhanceMode(value(stored.toUtf8().constData()))), expected);
        // Frame interpolation must read as Off for every row, including those that hold a valid
        // enhance mode.
        QCOMPARE(parseFrameInterpolationMode(value(stored.toUtf8().constData())),
                 FrameInterpolationMode::Off);
    }

    // Where the stored value must win, the default is its opposite, so a reader that merely
    // returned the default would fail: "off" with default true has to give false.
    void settingsBool_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        QTest::newRow("text off") << R"("off")" << true << false;
        QTest::newRow("text YES padded") << R"(" YES ")" << false << true;
        QTest::newRow("number 2") << "2" << false << true;
        QTest::newRow("number 0") << "0" << true << false;
        // Any number other than zero counts as true, so 0.5 must not be cut down to the integer 0
        // first.
        QTest::newRow("real 0.5") << "0.5" << false << true;
        QTest::newRow("object keeps default") << "{}" << true << true;
        QTest::newRow("other text keeps default") << R"("maybe")" << true << true;
        QTest::newRow("missing keeps default") << "missing" << false << false;
        QTest::newRow("boolean") << "true" << false << true;
    }
    void settingsBool()
    {
        QFETCH(QString, stored);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        QCOMPARE(parseSettingsBool(value(stored.toUtf8().constData()), defaultValue), expected);
    }

    // Each row goes through three readers with their own range and default: fraction 0 to 1,
    // default 0; volume 0 to 100, default 75; speed 0.5 to 5, default 1. The text "120" therefore
    // gives 1, 100 and 5.
    void clampedReals_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("speed");
        QTest::newRow("text 120") << R"("120")" << 1.0 << 100.0 << 5.0;
        // A boolean is not taken as the number 1; all three readers return their defaults.
        QTest::newRow("boolean") << "true" << 0.0 << 75.0 << 1.0;
        QTest::newRow("zero") << "0" << 0.0 << 0.0 << 0.5;
        // The text is trimmed and read as -0.25, below all three ranges, so each reader gives its
        // lower limit and not its default.
        QTest::newRow("text with exponent") << R"(" -2.5e-1 ")" << 0.0 << 0.0 << 0.5;
        QTest::newRow("inside") << "0.75" << 0.75 << 0.75 << 0.75;
        // Trailing letters make the whole text unreadable; the leading 12 is not used.
        QTest::newRow("unparsable") << R"("12abc")" << 0.0 << 75.0 << 1.0;
        // Infinity is refused, not clamped, so the volume is the default 75 and not the limit 100.
        QTest::newRow("infinity text") << R"("inf")" << 0.0 << 75.0 << 1.0;
        QTest::newRow("missing") << "missing" << 0.0 << 75.0 << 1.0;
    }
    void clampedReals()
    {
        QFETCH(QString, stored);
        QFETCH(double, fraction);
        QFETCH(double, volume);
        QFETCH(double, speed);
        const Json v = value(stored.toUtf8().constData());
        QCOMPARE(readFraction(v), fraction);
        QCOMPARE(parseVolume(v), volume);
        QCOMPARE(parsePlaybackSpeed(v), speed);
    }

    // JSON text has no way to write NaN or infinity, so these values are built directly and not
    // through the table.
    void notANumberIsUnreadable()
    {
        QCOMPARE(parseVolume(Json(std::numeric_limits<double>::quiet_NaN())), 75.0);
        QVERIFY(!parseFiniteDouble(Json(std::numeric_limits<double>::infinity())));
    }

    void nearestPresetTieKeepsEarlier_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("expected");
        // 37.5 lies 12.5 from both 25 and 50, and the lower preset wins. In the same way 45 goes
        // to 30 and not 60, and 250 to 200 and not 300.
        QTest::newRow("area 37.5") << "areaPercent" << 37.5 << 25.0;
        QTest::newRow("fps 45") << "fpsLimit" << 45.0 << 30.0;
        QTest::newRow("font 18") << "fontSize" << 18.0 << 15.0;
        QTest::newRow("speed 250") << "speed" << 250.0 << 200.0;
        QTest::newRow("speed below all") << "speed" << -1000.0 << 100.0;
        QTest::newRow("opacity above all") << "opacityPercent" << 1e9 << 100.0;
    }
    void nearestPresetTieKeepsEarlier()
    {
        QFETCH(QString, key);
        QFETCH(double, stored);
        QFETCH(double, expected);
        Json look = Json::object();
        look[key.toStdString()] = stored;
        // Reading and writing back lets one test reach each field by its JSON key; only the field
        // under test is present in the input.
        const Json snapped = danmakuDisplayToJson(parseDanmakuDisplay(look));
        QCOMPARE(snapped[key.toStdString()].get<double>(), expected);
    }

    void danmakuColor_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        // The "#" form is not understood and gives the default white, while hexadecimal text with
        // 0x or 0X and plain decimal text are read.
        QTest::newRow("number sign text") << R"("#ff0000")" << 0xFFFFFF;
        QTest::newRow("0x text") << R"(" 0xff0000 ")" << 0xFF0000;
        QTest::newRow("0X text") << R"("0X00FF00")" << 0x00FF00;
        QTest::newRow("decimal text") << R"("255")" << 255;
        QTest::newRow("negative") << "-5" << 0;
        QTest::newRow("real rounds half up") << "12.5" << 13;
        QTest::newRow("above range") << "99999999" << 0xFFFFFF;
        // This is the largest unsigned 64-bit value. Taken as signed it would turn into -1 and be
        // clamped to 0, so the reader has to treat it as too large and give the upper limit.
        QTest::newRow("huge integer") << "18446744073709551615" << 0xFFFFFF;
        QTest::newRow("boolean") << "true" << 0xFFFFFF;
        QTest::newRow("missing") << "missing" << 0xFFFFFF;
    }
    void danmakuColor()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        Json look = Json::object();
        const Json v = value(stored.toUtf8().constData());
        // A missing value leaves the member out altogether instead of storing a null under
        // "color".
        if (!v.is_null())
            look["color"] = v;
        QCOMPARE(parseDanmakuDisplay(look).color, expected);
    }

    // Every given value lies off the presets and moves to the nearest one, such as 125 to 100 and
    // 144 to 60. The font size arrives as text and is still read, and the absent colour becomes
    // the default.
    void danmakuDisplaySnapsEveryField()
    {
        const Json look = Json::parse(
            R"({"areaPercent": 60, "fontSize": "30", "speed": 125, "opacityPercent": 0, "fpsLimit": 144})");
        const DanmakuDisplaySettings s = parseDanmakuDisplay(look);
        QCOMPARE(s.areaPercent, 50);
        QCOMPARE(s.fontSize, 28.0);
        QCOMPARE(s.speed, 100);
        QCOMPARE(s.opacityPercent, 25);
        QCOMPARE(s.fpsLimit, 60);
        QCOMPARE(s.color, 0xFFFFFF);
        QCOMPARE(parseDanmakuDisplay(Json::array()), DanmakuDisplaySettings{});
        // Compared as text, so the order of the members and the number format count too: fontSize
        // is written as a real, the others as integers, and 0xFFFFFF appears as 16777215.
        QCOMPARE(QByteArray::fromStdString(danmakuDisplayToJson(s).dump()),
                 QByteArray(R"({"color":16777215,"areaPercent":50,"fontSize":28.0,"speed":100,)"
                            R"("opacityPercent":25,"fpsLimit":60})"));
    }

    void introSkip_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("seconds");
        // Zero and negative seconds mean the default of 90 here, whereas too large a value is cut
        // to 600, as the next row shows.
        QTest::newRow("zero seconds") << R"({"enabled": true, "seconds": 0})" << true << 90;
        QTest::newRow("900 alone") << R"({"seconds": 900})" << false << 600;
        // Text must hold a whole number, so "12.5" gives the default, while the real number 30.5
        // below is rounded to 31.
        QTest::newRow("text with fraction") << R"({"seconds": "12.5"})" << false << 90;
        // Only a JSON boolean switches this on: the text "true" here and the number 1 in the next
        // row leave it off, unlike with parseSettingsBool.
        QTest::newRow("text integer") << R"({"enabled": "true", "seconds": " 45 "})" << false << 45;
        QTest::newRow("real rounds") << R"({"enabled": 1, "seconds": 30.5})" << false << 31;
        QTest::newRow("negative") << R"({"enabled": true, "seconds": -20})" << true << 90;
        QTest::newRow("not an object") << "[1]" << false << 90;
    }
    void introSkip()
    {
        QFETCH(QString, stored);
        QFETCH(bool, enabled);
        QFETCH(int, seconds);
        const IntroSkipSetting s = parseIntroSkip(value(stored.toUtf8().constData()));
        QCOMPARE(s.enabled, enabled);
        QCOMPARE(s.seconds, seconds);
        // A parsed setting is already within its limits, so writing it and reading it again must
        // change nothing.
        QCOMPARE(parseIntroSkip(introSkipToJson(s)), s);
    }

    // This reader on its own returns 0 as it is; replacing 0 by 90 happens only in parseIntroSkip.
    // Text may be hexadecimal, so "0x20" gives 32, and unreadable input gives 90.
    void introSkipSecondsKeepsZero()
    {
        QCOMPARE(parseIntroSkipSeconds(Json(0)), 0);
        QCOMPARE(parseIntroSkipSeconds(Json("0x20")), 32);
        QCOMPARE(parseIntroSkipSeconds(Json()), 90);
        QCOMPARE(parseIntroSkipSeconds(Json("abc")), 90);
    }

    // An empty object must equal a default PlayerSettings. The second object mixes aliases, text
    // and numbers, with most values differing from a plain JSON boolean or number, so each key has
    // to pass through its own reader.
    void readPlayerSettingsTakesEveryKey()
    {
        QCOMPARE(readPlayerSettings(Json::object()), PlayerSettings{});
        const Json settings = Json::parse(R"({
            "enhanceMode": "max", "frameInterpolationMode": "on", "videoDecodeMode": "software",
            "videoCompatibilityMode": "yes", "hardwareDecodePromptDismissed": 1,
            "decodeGuideShownOnce": "on", "dmEnabled": "off",
            "danmakuDisplay": {"color": "0x123456", "speed": 300},
            "volume": "42.5", "playbackSpeed": 9})");
        const PlayerSettings s = readPlayerSettings(settings);
        QCOMPARE(s.enhanceMode, EnhanceMode::Max);
        // Stored as "on" above, yet still read as Off.
        QCOMPARE(s.frameInterpolationMode, FrameInterpolationMode::Off);
        QCOMPARE(s.videoDecodeMode, VideoDecodeMode::Cpu);
        QVERIFY(s.videoCompatibilityMode);
        QVERIFY(s.hardwareDecodePromptDismissed);
        QVERIFY(s.decodeGuideShownOnce);
        QVERIFY(!s.dmEnabled);
        QCOMPARE(s.danmakuDisplay.color, 0x123456);
        QCOMPARE(s.danmakuDisplay.speed, 300);
        QCOMPARE(s.volume, 42.5);
        QCOMPARE(s.playbackSpeed, 5.0);
    }

    void qualityLabelNormalised()
    {
        // Letters become lower case and whitespace goes everywhere, inside the label as well as
        // around it, including the tab.
        QCOMPARE(normalizeQualityLabel(QStringLiteral(" 1080P 高清\t60 ")), QStringLiteral("1080p高清60"));
        // U+3000 is the ideographic space; it counts as whitespace too, so nothing remains.
        QCOMPARE(normalizeQualityLabel(QStringLiteral(" \u3000 ")), QString());
    }
};

QTEST_GUILESS_MAIN(TestPlayerPreferences)
#include "tst_player_preferences.moc"
