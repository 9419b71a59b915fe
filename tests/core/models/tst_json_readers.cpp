/*
 * Checks the tolerant readers that turn loosely typed JSON into text, numbers, booleans, lists and
 * a verdict on success. Most slots are table driven: a row holds a JSON value and the result
 * expected from one reader. The readFirst tests pass two keys in order of preference and show
 * which values make the search move on to the second. The last slots cover blank characters,
 * limits on nesting depth and the sharing of unchanged strings.
 */
#include "models/JsonReaders.h"

#include "JsonFixture.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace tavik;
using tavik::test::j;

class TestJsonReaders : public QObject {
    Q_OBJECT
private slots:
    void textForm_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << Json("  hi ") << "  hi ";
        QTest::newRow("integer") << Json(12) << "12";
        QTest::newRow("negative") << Json(-7) << "-7";
        // The decimal point keeps a real apart from an integer: 3.0 gives "3.0", while the integer
        // 12 gives "12".
        QTest::newRow("whole real keeps .0") << Json(3.0) << "3.0";
        // The shortest digits that read back as the same double, not the longer exact expansion of
        // 0.1.
        QTest::newRow("real shortest") << Json(0.1) << "0.1";
        QTest::newRow("real fraction") << Json(12.5) << "12.5";
        QTest::newRow("true") << Json(true) << "true";
        QTest::newRow("false") << Json(false) << "false";
        // Null becomes an empty text and not the word "null", so readers that skip blank text skip
        // null as well.
        QTest::newRow("null") << Json() << "";
        QTest::newRow("array") << j("[1,\"a\"]") << "[1,\"a\"]";
        QTest::newRow("object") << j("{\"a\":1}") << "{\"a\":1}";
        // JSON has no notation for NaN or infinity and the library's own dump writes null for
        // them, so the text form must treat them separately.
        QTest::newRow("nan") << Json(std::numeric_limits<double>::quiet_NaN()) << "NaN";
        QTest::newRow("infinity") << Json(-std::numeric_limits<double>::infinity()) << "-Infinity";
    }
    void textForm()
    {
        QFETCH(Json, value);
        QFETCH(QString, expected);
        QCOMPARE(jsonTextForm(value), expected);
    }

    void readFirstText_data()
    {
        QTest::addColumn<Json>("object");
        QTest::addColumn<QString>("expected");
        // An empty title does not end the search; the next key is read, and its integer is turned
        // into text.
        QTest::newRow("empty title, integer name") << j("{'title':'','name':12}") << "12";
        QTest::newRow("boolean") << j("{'title':true}") << "true";
        QTest::newRow("trimmed") << j("{'title':'  a b  '}") << "a b";
        QTest::newRow("blank then name") << j("{'title':'   ','name':'n'}") << "n";
        QTest::newRow("null skipped") << j("{'title':null,'name':'n'}") << "n";
        QTest::newRow("ideographic space trimmed") << Json::object({{"title", "\u3000好\u00a0"}}) << u"好"_qs;
        QTest::newRow("none gives default") << j("{'other':1}") << "fallback";
        // An array has no keys to look up, so the default comes back instead of an exception.
        QTest::newRow("not an object") << j("[1,2]") << "fallback";
    }
    void readFirstText()
    {
        QFETCH(Json, object);
        QFETCH(QString, expected);
        // The qualifier is needed: inside the class the plain name finds this slot, which hides
        // the free function. The same holds for the other slots named after the function they
        // test.
        QCOMPARE(tavik::readFirstText(object, {"title", "name"}, QStringLiteral("fallback")), expected);
    }

    void readFirstInt_data()
    {
        QTest::addColumn<Json>("object");
        QTest::addColumn<qint64>("expected");
        // Zero counts as no value even when given as text, so the search goes on to b, where the
        // blanks around 42 are trimmed.
        QTest::newRow("text 0 then padded 42") << j("{'a':'0','b':' 42 '}") << qint64(42);
        // Text must be a whole integer to parse, so "12.5" yields nothing, while the JSON number
        // 12.9 in the next row is cut toward zero.
        QTest::newRow("real text does not parse") << j("{'a':'12.5'}") << qint64(0);
        QTest::newRow("real truncated") << j("{'a':12.9}") << qint64(12);
        QTest::newRow("negative real truncated") << j("{'a':-12.9}") << qint64(-12);
        QTest::newRow("hex text") << j("{'a':'0x1F'}") << qint64(31);
        QTest::newRow("signed text") << j("{'a':'+7'}") << qint64(7);
        QTest::newRow("bool is not a number") << j("{'a':true,'b':3}") << qint64(3);
        // Converting a double outside the range of qint64 is undefined in C++, so the value has to
        // be clamped before the cast.
        QTest::newRow("huge real clamps") << j("{'a':1e300}") << std::numeric_limits<qint64>::max();
        // The text is one above the largest qint64. Text out of range is skipped and b supplies 5,
        // unlike a JSON number out of range, which is clamped.
        QTest::newRow("beyond 64 bits does not parse") << j("{'a':'9223372036854775808','b':5}") << qint64(5);
        QTest::newRow("most negative") << j("{'a':'-9223372036854775808'}") << std::numeric_limits<qint64>::min();
        QTest::newRow("unsigned beyond signed range") << j("{'a':18446744073709551615}") << std::numeric_limits<qint64>::max();
    }
    void readFirstInt()
    {
        QFETCH(Json, object);
        QFETCH(qint64, expected);
        QCOMPARE(tavik::readFirstInt(object, {"a", "b"}), expected);
    }

    void readFirstDouble_data()
    {
        QTest::addColumn<Json>("object");
        QTest::addColumn<double>("expected");
        QTest::newRow("number") << j("{'a':2.5}") << 2.5;
        QTest::newRow("text") << j("{'a':' 1e3 '}") << 1000.0;
        // A numeric zero is passed over, and "-.5" parses although no digit stands before the
        // point.
        QTest::newRow("zero then text") << j("{'a':0,'b':'-.5'}") << -0.5;
        QTest::newRow("garbage then integer") << j("{'a':'1,5','b':4}") << 4.0;
        QTest::newRow("infinity word") << j("{'a':'Infinity'}") << std::numeric_limits<double>::infinity();
        QTest::newRow("overflow gives infinity") << j("{'a':'1e400'}") << std::numeric_limits<double>::infinity();
        // 1e-400 is too small for a double and becomes zero, which then counts as no value, so b
        // is used.
        QTest::newRow("underflow gives zero") << j("{'a':'1e-400','b':2}") << 2.0;
    }
    void readFirstDouble()
    {
        QFETCH(Json, object);
        QFETCH(double, expected);
        QCOMPARE(tavik::readFirstDouble(object, {"a", "b"}), expected);
    }

    void readFirstDoubleNaNWins()
    {
        // NaN is not equal to zero, so it counts as a found value and ends the search before b is
        // read.
        QVERIFY(std::isnan(tavik::readFirstDouble(j("{'a':'NaN','b':3}"), {"a", "b"})));
    }

    void readBool_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << Json(true) << true;
        // Unlike the number readers, the boolean reader does not trim: one leading blank makes the
        // text false. Case is ignored, as the next row shows.
        QTest::newRow("leading blank") << Json(" true") << false;
        QTest::newRow("capitals") << Json("TRUE") << true;
        QTest::newRow("one") << Json("1") << true;
        QTest::newRow("yes is not true") << Json("yes") << false;
        QTest::newRow("real zero") << Json(0.0) << false;
        // A number other than zero is true, negative ones included.
        QTest::newRow("number") << Json(-3) << true;
        QTest::newRow("null") << Json() << false;
        QTest::newRow("object") << Json::object() << false;
    }
    void readBool()
    {
        QFETCH(Json, value);
        QFETCH(bool, expected);
        QCOMPARE(tavik::readBool(value), expected);
    }

    void readTextAndInt()
    {
        QCOMPARE(readText(Json(), QStringLiteral("d")), QStringLiteral("d"));
        // Blank text is treated like null, so the default applies in both cases.
        QCOMPARE(readText(Json("  "), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(readText(Json(4.0)), QStringLiteral("4.0"));
        QCOMPARE(readInt(Json("abc")), qint64(0));
        QCOMPARE(readInt(Json::array()), qint64(0));
        QCOMPARE(readDouble(Json(" 2.5 ")), 2.5);
        QCOMPARE(readDouble(Json("x")), 0.0);
    }

    void extractItemList_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<Json>("expected");
        QTest::newRow("array itself") << j("[1,2]") << j("[1,2]");
        QTest::newRow("data list inside data") << j("{'data':{'list':[3]}}") << j("[3]");
        // Inside data, items is looked up before list, so [4] is returned and [3] ignored.
        QTest::newRow("data items before list") << j("{'data':{'list':[3],'items':[4]}}") << j("[4]");
        // Being an array is what decides, not having content: the empty data array ends the search
        // before items is seen.
        QTest::newRow("first array wins even empty") << j("{'data':[],'items':[1]}") << j("[]");
        QTest::newRow("items") << j("{'items':[5]}") << j("[5]");
        QTest::newRow("list") << j("{'list':[6]}") << j("[6]");
        // When no list is found the result is an empty array and not null, so a caller can loop
        // over it directly.
        QTest::newRow("data is a number") << j("{'data':3}") << j("[]");
        QTest::newRow("not an object") << j("\"x\"") << j("[]");
        QTest::newRow("nested twice is not looked at") << j("{'data':{'data':{'list':[1]}}}") << j("[]");
    }
    void extractItemList()
    {
        QFETCH(Json, reply);
        QFETCH(Json, expected);
        QCOMPARE(tavik::extractItemList(reply), expected);
    }

    void toIdValue()
    {
        // Text that is an integer becomes a JSON number after trimming; other text stays text,
        // trimmed too. The twenty-digit id exceeds 64 bits and is kept as text, so no digits are
        // lost.
        QCOMPARE(tavik::toIdValue(QStringLiteral(" 42 ")), Json(42));
        QCOMPARE(tavik::toIdValue(QStringLiteral(" a42 ")), Json("a42"));
        QCOMPARE(tavik::toIdValue(QStringLiteral("99999999999999999999")), Json("99999999999999999999"));
    }

    // The whole truth table of the success test.
    void replySuccess_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<bool>("expected");
        // A missing reply counts as success, as do values without a recognised failure sign; a
        // bare false is the exception.
        QTest::newRow("none") << Json() << true;
        QTest::newRow("true") << Json(true) << true;
        QTest::newRow("false") << Json(false) << false;
        QTest::newRow("array") << j("[]") << true;
        QTest::newRow("text") << Json("x") << true;
        QTest::newRow("empty object") << j("{}") << true;
        QTest::newRow("code 500") << j("{'code':500}") << false;
        QTest::newRow("code 20000") << j("{'code':20000}") << true;
        QTest::newRow("code text 20000") << j("{'code':'20000'}") << true;
        // The code is looked at before the status: 20000 succeeds despite "failed", and -1 in the
        // next row fails despite "ok".
        QTest::newRow("code 20000 beats status") << j("{'code':20000,'status':'failed'}") << true;
        QTest::newRow("code -1") << j("{'code':-1,'status':'ok'}") << false;
        QTest::newRow("code 0 status ok") << j("{'code':0,'status':'ok'}") << true;
        QTest::newRow("status FAILED") << j("{'status':'FAILED'}") << false;
        QTest::newRow("status Success padded") << j("{'status':' Success '}") << true;
        QTest::newRow("status collected") << j("{'status':'collected'}") << true;
        // A readable status settles the result, so the false in success is not consulted.
        QTest::newRow("status wins over success") << j("{'status':'ok','success':false}") << true;
        // A success key that is present but null means failure, whereas an object without the key,
        // as in the empty object row, succeeds.
        QTest::newRow("success null") << j("{'success':null}") << false;
        QTest::newRow("success false") << j("{'success':false}") << false;
        QTest::newRow("success true") << j("{'success':true}") << true;
        QTest::newRow("success text 1") << j("{'success':'1'}") << true;
        // A code that cannot be read as a number is no failure; with no other key to consult the
        // reply succeeds.
        QTest::newRow("unreadable code") << j("{'code':'abc'}") << true;
        // The blank status is passed over, and success is then read as a boolean, where 0 is
        // false.
        QTest::newRow("blank status falls to success") << j("{'status':'  ','success':0}") << false;
    }
    void replySuccess()
    {
        QFETCH(Json, reply);
        QFETCH(bool, expected);
        QCOMPARE(isReplySuccessful(reply), expected);
    }

    // "\s" of the service's patterns covers the Unicode blanks, U+3000 and
    // U+00A0 among them.
    void unicodeSpaces_data()
    {
        QTest::addColumn<int>("codePoint");
        QTest::addColumn<bool>("space");
        QTest::newRow("ideographic space") << 0x3000 << true;
        QTest::newRow("no-break space") << 0x00A0 << true;
        QTest::newRow("byte order mark") << 0xFEFF << true;
        QTest::newRow("line separator") << 0x2028 << true;
        QTest::newRow("en quad") << 0x2000 << true;
        QTest::newRow("tab") << 0x09 << true;
        QTest::newRow("letter") << 0x41 << false;
        // QChar::isSpace accepts U+0085 and rejects U+FEFF, the reverse of what this table
        // expects, so it cannot stand in for this function.
        QTest::newRow("next line is not") << 0x85 << false;
        QTest::newRow("zero width space is not") << 0x200B << false;
    }
    void unicodeSpaces()
    {
        QFETCH(int, codePoint);
        QFETCH(bool, space);
        // The cast keeps 16 bits, so rows must stay at or below 0xFFFF.
        QCOMPARE(isUnicodeSpace(char16_t(codePoint)), space);
    }

    // Nesting far beyond any reply is refused instead of exhausting the stack.
    void deepNesting()
    {
        // The brackets balance, so the text is valid JSON and can be refused only for its depth.
        const std::string deep = std::string(100000, '[') + std::string(100000, ']');
        QVERIFY(parseJsonText(deep).is_discarded());
        QVERIFY(!parseJsonText("[[1]]").is_discarded());
        // The depth scan counts open brackets without checking that the text is complete. 512
        // levels pass by default and 513 do not, with braces counting like square brackets.
        QVERIFY(jsonTextDepthWithin(std::string(512, '[')));
        QVERIFY(!jsonTextDepthWithin(std::string(513, '{')));
        QVERIFY(jsonTextDepthWithin("\"[[[[\"", 1)); // brackets inside a text do not count

        Json value = Json::array();
        // Points at the innermost array. Each step adds one child and moves into it; arrays
        // further out are not changed again, so the pointer stays valid. Building in a loop avoids
        // the parser, which would refuse such depth.
        Json *inner = &value;
        for (int i = 0; i < 100000; ++i) {
            inner->push_back(Json::array());
            inner = &(*inner)[0];
        }
        QVERIFY(!jsonDepthWithin(value));
        // A value nested too deeply gives an empty text instead of being written out recursively.
        QCOMPARE(jsonTextForm(value), QString());
        QCOMPARE(readText(Json::object({{"a", 1}}).at("a")), QStringLiteral("1"));
    }

    void trimKeepsSharedText()
    {
        const QString text = QStringLiteral("plain");
        const QString trimmed = trimText(text);
        // Equal data pointers show that trimming a text without outer blanks returns the same
        // shared buffer and makes no copy. constData is used because it does not detach the
        // string.
        QCOMPARE(trimmed.constData(), text.constData());
    }
};

// Runs without an application object, so tests added here must not depend on an event loop or on
// QCoreApplication.
QTEST_APPLESS_MAIN(TestJsonReaders)
#include "tst_json_readers.moc"
