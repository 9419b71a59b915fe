/*
 * Checks how errors turn into text to show, how a width for decoding is derived and how timestamps
 * are formatted. Qt Test runs initTestCase first, which fixes the time zone that the timestamp
 * rows rely on. A slot ending in _data fills a table, and the slot of the same name without the
 * suffix then runs once per row, fetching its values by column name. The slots share no other
 * state, so a row can be added or removed without touching the rest.
 */
#include "models/DisplayFormat.h"
#include "models/ErrorText.h"

#include <QtTest>

#include <cmath>
#include <ctime>
#include <limits>
#include <stdexcept>

using namespace tavik;

class TestErrorText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A fixed zone 8 hours east of UTC, without relying on zone files.
        qputenv("TZ", "CST-8");
        // Makes the C library read TZ again, so the new zone counts even if an earlier call
        // already cached another. In the POSIX form the sign is reversed: -8 means eight hours
        // ahead of UTC.
        tzset();
    }

    void appErrorTextForm()
    {
        // Without a detail there is no trailing separator; with one, the two parts are joined by a
        // colon and a blank.
        QCOMPARE(AppError(QStringLiteral("失败")).toString(), QStringLiteral("失败"));
        QCOMPARE(AppError(QStringLiteral("失败"), QStringLiteral("video.play: 超时")).toString(),
                 QStringLiteral("失败: video.play: 超时"));
    }

    void describeAppError_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        // Keeps "no detail given" apart from "blank detail", which the text alone could not tell,
        // because the data row needs some string in both cases.
        QTest::addColumn<bool>("hasDetail");
        QTest::addColumn<QString>("expected");
        const QString bridge = kBridgeRequestFailedMessage;
        // A message other than the generic bridge one wins over its detail. The detail takes over
        // only when the message is that constant or empty.
        QTest::newRow("own message") << "收藏失败" << "video.collect: x" << true << "收藏失败";
        QTest::newRow("bridge message, service text") << bridge << "catalog.get_video_list: 服务繁忙" << true << "服务繁忙";
        // Two steps in one row: the command prefix is dropped, then the message is taken out of
        // the remaining JSON object.
        QTest::newRow("bridge message, json detail")
            << bridge << "auth.login_password: {\"code\":1,\"message\":\"密码错误\"}" << true << "密码错误";
        QTest::newRow("bridge message, no detail") << bridge << "" << false << bridge;
        QTest::newRow("bridge message, blank detail") << bridge << "   " << true << bridge;
        QTest::newRow("empty message, detail") << "" << "video.play:  不可用" << true << "不可用";
        QTest::newRow("ideographic space after the prefix") << bridge << u"danmaku.get_external_comments:\u3000超时"_qs << true << "超时";
        // Removing "x.y: " leaves a text, a colon, a no-break space and JSON. The JSON tail goes
        // next, then the blank and the colon before it, so just the text remains.
        QTest::newRow("no-break space before a json tail") << bridge << u"x.y: 失败:\u00a0{\"a\":1}"_qs << true << "失败";
        QTest::newRow("single name is no command prefix") << bridge << "video: 不可用" << true << "video: 不可用";
        QTest::newRow("upper case is no command prefix") << bridge << "Video.play: x" << true << "Video.play: x";
        QTest::newRow("message with json tail") << "请求失败： {\"a\":1}" << "" << false << "请求失败";
        QTest::newRow("message that is json") << "{\"message\":\"  内部错误 \"}" << "" << false << "内部错误";
        // A null message gives nothing to show, so the JSON itself stays, but still without its
        // command prefix.
        QTest::newRow("json message null") << bridge << "x.y: {\"message\":null}" << true << "{\"message\":null}";
    }
    void describeAppError()
    {
        QFETCH(QString, message);
        QFETCH(QString, detail);
        QFETCH(bool, hasDetail);
        QFETCH(QString, expected);
        const AppError error = hasDetail ? AppError(message, detail) : AppError(message);
        QCOMPARE(describeError(error), expected);
        // The pointer form has to recover the AppError type from the exception and give the same
        // text as the direct call.
        QCOMPARE(describeError(std::make_exception_ptr(error)), expected);
    }

    void describePlainError_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("prefix, full-width colon, json") << "Exception: 加载失败： {\"code\":3}" << "加载失败";
        QTest::newRow("array tail, ascii colon") << "bad reply:  [1,2]" << "bad reply";
        QTest::newRow("tail after ideographic space") << u"失败\u3000{\"x\":1}"_qs << "失败";
        QTest::newRow("brace at start stays") << "{not json" << "{not json";
        // A tail is cut only when a blank stands before the bracket. Here the brace follows the
        // colon directly, so the text stays whole.
        QTest::newRow("brace without blank stays") << "a:{b}" << "a:{b}";
        QTest::newRow("plain") << "  network down  " << "network down";
    }
    void describePlainError()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // toStdString encodes as UTF-8, so the Chinese rows pass only if what() is decoded as
        // UTF-8 again.
        const std::runtime_error error(text.toStdString());
        QCOMPARE(describeError(error), expected);
    }

    void describeUnknownFailure()
    {
        // An int is not derived from std::exception and carries no text, hence the fixed wording.
        // A null pointer means no error at all and gives an empty string.
        QCOMPARE(describeError(std::make_exception_ptr(42)), QStringLiteral("未知错误"));
        QCOMPARE(describeError(std::exception_ptr()), QString());
    }

    void helpText()
    {
        // The generic bridge message and a blank one tell the user nothing, so the advice stands
        // alone without an error line.
        QCOMPARE(buildErrorHelpText(AppError(kBridgeRequestFailedMessage)), kErrorHelpAdvice);
        QCOMPARE(buildErrorHelpText(AppError(QStringLiteral("  "))), kErrorHelpAdvice);
        QCOMPARE(buildErrorHelpText(AppError(QStringLiteral("超时"))),
                 kErrorHelpAdvice + QStringLiteral("\n\n错误信息：超时"));
        // One unit over the limit: 121 characters become 120 plus three dots, while exactly 120
        // below stay whole and get no dots.
        const QString long121 = QString(121, u'错');
        QCOMPARE(buildErrorHelpText(AppError(long121)),
                 kErrorHelpAdvice + QStringLiteral("\n\n错误信息：") + QString(120, u'错') + QStringLiteral("..."));
        const QString exactly120 = QString(120, u'x');
        QCOMPARE(buildErrorHelpText(AppError(exactly120)), kErrorHelpAdvice + QStringLiteral("\n\n错误信息：") + exactly120);
    }

    void helpTextNeverSplitsASurrogatePair()
    {
        // 119 units, then an emoji (two units) across the 120-unit cut.
        const QString text = QString(119, u'a') + QStringLiteral("😀") + QStringLiteral("tail");
        // The text has 119 + 2 + 4 = 125 units. A plain cut at 120 would keep the first half of
        // the emoji, so the cut moves back to 119.
        const QString help = buildErrorHelpText(AppError(text));
        // The label is five UTF-16 units long, so adding 5 skips it and leaves the shortened
        // message.
        const QString shown = help.mid(help.indexOf(QStringLiteral("错误信息：")) + 5);
        QCOMPARE(shown, QString(119, u'a') + QStringLiteral("..."));
        for (const QChar c : shown)
            QVERIFY(!c.isSurrogate());
    }

    void decodeWidth_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("expected"); // -1 for none
        // 1.5 * 100 = 150, which is rounded up to the next multiple of 128, giving 256.
        QTest::newRow("100 at 1.5") << 1.5 << 100.0 << 256;
        // 2 * 3000 = 6000 lies above the upper bound, so the result is 4096.
        QTest::newRow("3000 at 2") << 2.0 << 3000.0 << 4096;
        QTest::newRow("zero") << 1.0 << 0.0 << -1;
        QTest::newRow("negative") << 1.0 << -5.0 << -1;
        QTest::newRow("nan") << 1.0 << std::nan("") << -1;
        QTest::newRow("infinite") << 1.0 << std::numeric_limits<double>::infinity() << -1;
        QTest::newRow("exact multiple") << 1.0 << 128.0 << 128;
        QTest::newRow("just above") << 1.0 << 128.01 << 256;
        // This product overflows to infinity and still clamps, whereas an infinite width gives no
        // result. A finite check on the product alone would therefore break this row.
        QTest::newRow("huge product clamps") << 1e300 << 1e300 << 4096;
        QTest::newRow("zero ratio") << 0.0 << 100.0 << -1;
    }
    void decodeWidth()
    {
        QFETCH(double, ratio);
        QFETCH(double, width);
        QFETCH(int, expected);
        const std::optional<int> w = computeDecodeWidth(ratio, width);
        QCOMPARE(w.value_or(-1), expected);
    }

    void timestamps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // This instant is 23:08:09 UTC on 4 March; eight hours more give 07:08:09 on the 5th. The
        // same wall time is expected from the UTC and offset rows.
        QTest::newRow("seconds") << "1709593689" << "2024-03-05 07:08:09";
        QTest::newRow("milliseconds of the same instant") << "1709593689000" << "2024-03-05 07:08:09";
        // Above 100000000000 a number counts as milliseconds, so one more moves the result from
        // the year 5138 back to 1973.
        QTest::newRow("just above the threshold is milliseconds") << "100000000001" << "1973-03-03 17:46:40";
        QTest::newRow("at the threshold is seconds") << "100000000000" << "5138-11-16 17:46:40";
        QTest::newRow("zero") << "0" << "-";
        QTest::newRow("empty") << "  " << "-";
        QTest::newRow("no date") << " 昨天 " << "昨天";
        QTest::newRow("local date and time") << "2024-03-05 07:08:09" << "2024-03-05 07:08:09";
        QTest::newRow("iso with T") << "2024-03-05T07:08:09" << "2024-03-05 07:08:09";
        QTest::newRow("utc converted") << "2024-03-04T23:08:09Z" << "2024-03-05 07:08:09";
        QTest::newRow("offset converted") << "2024-03-05T01:08:09+02:00" << "2024-03-05 07:08:09";
        QTest::newRow("fraction") << "2024-03-05T07:08:09.123" << "2024-03-05 07:08:09";
        QTest::newRow("date only") << "2024-03-05" << "2024-03-05 00:00:00";
        // An impossible day must not roll over into March; the input comes back unchanged.
        QTest::newRow("invalid day stays") << "2024-02-30" << "2024-02-30";
        QTest::newRow("far outside the date range stays") << "9223372036854775807" << "9223372036854775807";
        // The absolute value of this number does not fit in 64 signed bits, so a range check that
        // negates it first would overflow.
        QTest::newRow("most negative stays") << "-9223372036854775808" << "-9223372036854775808";
    }
    void timestamps()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(formatTimestampText(text), expected);
    }
};

// Starts with a core application and no GUI. The moc output is included below because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(TestErrorText)
#include "tst_error_text.moc"
