/*
 * Follows comments from raw JSON to a sorted list without duplicates, then through the reply step
 * that decides by command whether a reply is parsed or passed on as JSON. A single comment can
 * spread its text, time, mode and colour over several member names, a packed "p" text, or an
 * object written as text inside "content"; the tests fix which source wins. Text is cleaned and
 * simplified before it becomes part of the key. The last tests cover the character table and the
 * models of the outside service.
 */
#include "models/DanmakuComment.h"
#include "models/ExternalDanmaku.h"
#include "models/JsonReaders.h"
#include "models/SimplifiedChinese.h"

#include "error/AppError.h"

#include "JsonFixture.h"

#include <QtTest>

#include <climits>

using namespace tavik;
using tavik::test::j;

namespace {

DanmakuComment one(const Json &object, const QString &source = kDanmakuSourceInternal)
{
    return parseDanmakuComment(object, source);
}

// A "content" member holding the JSON text of an object.
Json withContentText(Json comment, const Json &content)
{
    // The object is written as text, so the parser has to parse a second time. The comment was
    // passed by value, so the caller's JSON keeps its old content.
    comment["content"] = content.dump();
    return comment;
}

} // namespace

class TestDanmakuComment : public QObject {
    Q_OBJECT
private slots:
    void pMember()
    {
        // The packed text holds seconds, a mode code and a decimal colour: 12.5 becomes 12500 ms,
        // code 5 becomes mode 1, and 16711680 is 0xFF0000.
        const DanmakuComment c = one(j("{'p':'12.5,5,16711680','m':'好耶','cid':'c1'}"));
        QCOMPARE(c.id, QStringLiteral("c1"));
        QCOMPARE(c.timeMs, qint64(12500));
        QCOMPARE(c.mode, 1);
        QCOMPARE(c.color, 0xFF0000);
        QCOMPARE(c.text, QStringLiteral("好耶"));
        QCOMPARE(c.source, kDanmakuSourceInternal);
        // The key joins source, id, time and text. Mode and colour are not in it, so two comments
        // that differ just there are duplicates.
        QCOMPARE(c.key(), QStringLiteral("internal|c1|12500|好耶"));
    }

    void modesAndColours_data()
    {
        QTest::addColumn<Json>("comment");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("color");
        // Codes in "p" are translated: 4 gives 2, 5 gives 1, and 1 gives 0.
        QTest::newRow("p bottom") << j("{'p':'3.2,4,255','m':'x'}") << 2 << 0x0000FF;
        QTest::newRow("p scroll code 1 is 0") << j("{'p':'3.2,1,255','m':'x'}") << 0 << 0x0000FF;
        QTest::newRow("p top") << j("{'p':'3.2,5','m':'x'}") << 1 << 0xFFFFFF;
        // A mode member goes before "p" and is not translated, so 7 stays 7 and the 5 is ignored.
        QTest::newRow("mode kept as given") << j("{'p':'1,5,1','mode':'7','m':'x'}") << 7 << 1;
        QTest::newRow("colour hash zz") << j("{'color':'#zz','m':'x'}") << 0 << 0xFFFFFF;
        // 33554431 is 0x1FFFFFF, one bit more than 24-bit colour holds, so the default white is
        // used.
        QTest::newRow("colour too wide") << j("{'content':{'color':33554431,'content':'x'}}") << 0 << 0xFFFFFF;
        // The unusable colour does not end the search: "p" is tried next, and 65280 is 0x00FF00.
        QTest::newRow("colour -1 then p") << j("{'color':-1,'p':'1,1,65280','m':'x'}") << 0 << 0x00FF00;
        // Without a hash the text is read as a decimal number, so 255 is blue.
        QTest::newRow("colour as decimal text") << j("{'c':'255','m':'x'}") << 0 << 0x0000FF;
        QTest::newRow("colour hash upper") << j("{'color':'#00FF00','m':'x'}") << 0 << 0x00FF00;
        QTest::newRow("negative p colour") << j("{'p':'1,1,-5','m':'x'}") << 0 << 0xFFFFFF;
        // The number does not fit an int. It stops at the largest one, where a plain cast could
        // give something unrelated.
        QTest::newRow("huge mode clamps") << j("{'type':99999999999,'m':'x'}") << INT_MAX << 0xFFFFFF;
        QTest::newRow("p with blanks") << j("{'p':' 2 , 4 , 255 ','m':'x'}") << 2 << 0x0000FF;
    }
    void modesAndColours()
    {
        QFETCH(Json, comment);
        QFETCH(int, mode);
        QFETCH(int, color);
        const DanmakuComment c = one(comment);
        QCOMPARE(c.mode, mode);
        QCOMPARE(c.color, color);
    }

    void times_data()
    {
        QTest::addColumn<Json>("comment");
        QTest::addColumn<qint64>("timeMs");
        // 2.0004 seconds are 2000.4 ms, which round to 2000.
        QTest::newRow("time seconds rounded") << j("{'time':2.0004,'m':'x'}") << qint64(2000);
        QTest::newRow("time_ms before time") << j("{'time_ms':1500,'time':9,'m':'x'}") << qint64(1500);
        // A negative time_point counts as missing, so the next member decides, in seconds. The
        // time in "p" differs: there -2 is kept and gives -2000.
        QTest::newRow("negative time_point skipped") << j("{'time_point':-5,'time':3,'m':'x'}") << qint64(3000);
        // The progress is already in milliseconds, while "t" below holds seconds, so 1.5 becomes
        // 1500.
        QTest::newRow("progress text") << j("{'progress':'700','m':'x'}") << qint64(700);
        QTest::newRow("t") << j("{'t':'1.5','m':'x'}") << qint64(1500);
        QTest::newRow("nothing") << j("{'m':'x'}") << qint64(0);
        QTest::newRow("negative p") << j("{'p':'-2','m':'x'}") << qint64(-2000);
        // 2.5 ms must become 3; rounding halves to the even number would give 2.
        QTest::newRow("half away from zero") << j("{'p':'0.0025','m':'x'}") << qint64(3);
        // The product is far beyond 64 bits. Converting such a double directly is undefined in
        // C++, so it has to be limited first.
        QTest::newRow("huge seconds clamp") << j("{'time':1e300,'m':'x','id':1}") << std::numeric_limits<qint64>::max();
        QTest::newRow("NaN time falls to p") << j("{'time':'NaN','p':'4','m':'x'}") << qint64(4000);
        QTest::newRow("p as a number") << j("{'p':2.5,'m':'x'}") << qint64(2500);
    }
    void times()
    {
        QFETCH(Json, comment);
        QFETCH(qint64, timeMs);
        QCOMPARE(one(comment).timeMs, timeMs);
    }

    void nestedContentText()
    {
        const DanmakuComment d = one(withContentText(j("{'id':9}"), j("{'content':'hi','color':'#00ff00','mode':2}")));
        QCOMPARE(d.text, QStringLiteral("hi"));
        QCOMPARE(d.color, 0x00FF00);
        QCOMPARE(d.mode, 2);
        // The text begins like an object but does not parse. It is then an ordinary comment,
        // trimmed and otherwise shown as written.
        QCOMPARE(one(Json::object({{"id", 1}, {"content", " {oops "}})).text, QStringLiteral("{oops"));
        // Blanks that JSON does not know around the object text.
        Json spaced = j("{'id':2}");
        spaced["content"] = "\u3000{\"text\":\"ok\",\"type\":5}\u00a0";
        QCOMPARE(one(spaced).text, QStringLiteral("ok"));
        // The type inside the content text is kept as 5, where the same code in "p" would become
        // 1.
        QCOMPARE(one(spaced).mode, 5);
        // A repeated member of the content text: the later one counts.
        Json repeated = j("{'id':3}");
        repeated["content"] = "{\"content\":\"a\",\"content\":\"b\"}";
        QCOMPARE(one(repeated).text, QStringLiteral("b"));
    }

    void deeplyNestedContentText()
    {
        // The brackets match, so the text is well formed and its depth alone is the reason to
        // refuse it. A parser that recurses for each level could run out of stack here.
        const std::string deep = "{\"content\":" + std::string(50000, '[') + std::string(50000, ']') + "}";
        const DanmakuComment c = one(Json::object({{"id", 1}, {"content", deep}}));
        // Refused as JSON, so the text itself is the comment.
        QCOMPARE(c.text.size(), qsizetype(deep.size()));
        // The refused text ends up whole under "content", just like a plain comment.
        QCOMPARE(normalizeDanmakuContent(Json(deep)).at("content").get<std::string>(), deep);
    }

    void normalizedContent_data()
    {
        QTest::addColumn<Json>("content");
        QTest::addColumn<Json>("expected");
        // The result is an object for whatever comes in: plain text is wrapped under "content",
        // object text is parsed, an object stays as it is, and the rest gives an empty object.
        QTest::newRow("plain text") << Json("  hi ") << j("{'content':'hi'}");
        QTest::newRow("object text") << Json(" {\"a\":1} ") << j("{'a':1}");
        QTest::newRow("broken object text") << Json("{a") << j("{'content':'{a'}");
        QTest::newRow("object") << j("{'b':2}") << j("{'b':2}");
        QTest::newRow("number") << Json(3) << j("{}");
        QTest::newRow("list") << j("[1]") << j("{}");
        QTest::newRow("absent") << Json() << j("{}");
    }
    void normalizedContent()
    {
        QFETCH(Json, content);
        QFETCH(Json, expected);
        QCOMPARE(normalizeDanmakuContent(content), expected);
    }

    void containerMembersOfContentText()
    {
        // A needed member holding a container reads as that container's text.
        const Json c = withContentText(j("{'id':3}"), j("{'text':[1,2],'color':7}"));
        QCOMPARE(one(c).text, QStringLiteral("[1,2]"));
        QCOMPARE(one(c).color, 7);
    }

    void madeUpId()
    {
        const DanmakuComment c = one(j("{'p':'7.0006','m':'hi'}"), kDanmakuSourceExternal);
        // Without an id one is made from source, rounded time and text: 7.0006 s gives 7001. The
        // same comment loaded again gets the same id, so it can be recognised as a duplicate.
        QCOMPARE(c.id, QStringLiteral("external:7001:hi"));
        QCOMPARE(c.timeMs, qint64(7001));
    }

    void textCleaning()
    {
        // A run of line breaks becomes a single blank, so the comment fits on one line.
        QCOMPARE(one(Json::object({{"m", "第一行\r\n\r\n第二行 "}, {"id", 1}})).text, QStringLiteral("第一行 第二行"));
        // Text made of blanks ends up empty; the list parser drops such comments.
        QCOMPARE(one(Json::object({{"m", "  \r\n  "}, {"id", 2}})).text, QString());
        QCOMPARE(one(j("{'message':'  愛情  ','id':3}")).text, QStringLiteral("爱情"));
        // The text member is present but blank, so the search goes on to the next name.
        QCOMPARE(one(j("{'text':'','comment':'c','id':4}")).text, QStringLiteral("c"));
    }

    void nonFiniteTime()
    {
        const Json infiniteSeconds = j("{'time':'Infinity','m':'x','id':1}");
        // Infinite seconds are refused with an exception, unlike NaN, which falls through to "p".
        // The try variant below gives an empty result instead, so one bad comment need not stop a
        // whole list.
        QVERIFY_THROWS_EXCEPTION(AppError, parseDanmakuComment(infiniteSeconds, kDanmakuSourceInternal));
        QVERIFY(!tryParseDanmakuComment(j("{'p':'NaN','m':'x','id':1}"), kDanmakuSourceInternal));
        // A usable time of its own makes a NaN p-time harmless when an id is given...
        QVERIFY(tryParseDanmakuComment(j("{'p':'NaN','time_ms':5,'m':'x','id':1}"), kDanmakuSourceInternal));
        // ...but not when the id has to be made up from it.
        QVERIFY(!tryParseDanmakuComment(j("{'p':'-Infinity','time_ms':5,'m':'x'}"), kDanmakuSourceInternal));
    }

    void replyShapes_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<int>("count");
        const Json items = j("[{'cid':1,'p':'1','m':'a'},{'cid':2,'p':'2','m':'b'}]");
        QTest::newRow("bare list") << items << 2;
        QTest::newRow("under data") << Json::object({{"data", items}}) << 2;
        QTest::newRow("list inside data") << Json::object({{"data", Json::object({{"list", items}})}}) << 2;
        QTest::newRow("data is a number") << j("{'data':5}") << 0;
        // "data" is opened once. A second one inside it is not followed, so no comments are found.
        QTest::newRow("data nested twice") << Json::object({{"data", Json::object({{"data", items}})}}) << 0;
        QTest::newRow("texts and numbers skipped") << j("['a',1,null,[],{'cid':1,'m':'z'}]") << 1;
        QTest::newRow("empty text dropped") << j("[{'cid':1,'m':'  '},{'cid':2}]") << 0;
        QTest::newRow("empty object") << j("{}") << 0;
        // Two of the three have a time that is not finite. They are left out and the third still
        // arrives.
        QTest::newRow("not finite dropped alone")
            << j("[{'p':'NaN','m':'a'},{'time':'Infinity','m':'b','id':1},{'cid':3,'m':'c'}]") << 1;
    }
    void replyShapes()
    {
        QFETCH(Json, reply);
        QFETCH(int, count);
        QCOMPARE(int(parseDanmakuList(reply, kDanmakuSourceExternal).size()), count);
    }

    void duplicatesAndOrder()
    {
        const Json reply = j("[{'cid':'b','p':'9,1,1','m':'later'},"
                             "{'cid':'a','p':'3,1,255','m':'same'},"
                             "{'cid':'c','p':'1','m':'first'},"
                             "{'cid':'a','p':'3,4,65280','m':'same'}]");
        // The entries with id 'a' share time and text, so their keys match although mode and
        // colour differ. Three remain, sorted by time: 1, 3 and 9 seconds.
        const DanmakuCommentList list = parseDanmakuList(reply, kDanmakuSourceExternal);
        QCOMPARE(int(list.size()), 3);
        QCOMPARE(list[0].id, QStringLiteral("c"));
        QCOMPARE(list[1].id, QStringLiteral("a"));
        // The later duplicate's members win.
        QCOMPARE(list[1].mode, 2);
        QCOMPARE(list[1].color, 0x00FF00);
        QCOMPARE(list[2].id, QStringLiteral("b"));
    }

    void manyCommentsSortAndDeduplicate()
    {
        Json reply = Json::array();
        // The time depends on i % 1000 alone, so the three entries with one id get equal keys.
        // 7919 has no factor in common with 1000, so the 1000 times differ and arrive well out of
        // order.
        for (int i = 0; i < 3000; ++i)
            reply.push_back(Json::object({{"cid", i % 1000}, {"p", std::to_string((7919 * i) % 1000)}, {"m", "x"}}));
        const DanmakuCommentList list = parseDanmakuList(reply, kDanmakuSourceExternal);
        QCOMPARE(int(list.size()), 1000); // ids repeat with the same time
        for (size_t i = 1; i < list.size(); ++i)
            QVERIFY(list[i - 1].timeMs <= list[i].timeMs);
    }

    // The outside service's list and the video service's rows with nested "content" texts.
    void fixtures()
    {
        const Json external = j("[{'cid':1001,'p':'12.34,1,16777215,1700000000','m':'前方高能'},"
                                "{'cid':1002,'p':'0.5,5,16711680','m':'後面還有'},"
                                "{'cid':1003,'p':'61.0,4,65280','m':'妳好\\n世界'}]");
        // Two steps, as in use: the reply is parsed by command, then the result is turned into a
        // list, whichever form it holds.
        const DanmakuCommentList ext = toDanmakuCommentList(
            parseDanmakuReply(QStringLiteral("danmaku.get_external_comments"), Json::object(), external),
            kDanmakuSourceExternal);
        QCOMPARE(int(ext.size()), 3);
        // The comment at 0.5 s comes first although it was second in the reply. The key already
        // holds the simplified text.
        QCOMPARE(ext[0].key(), QStringLiteral("external|1002|500|后面还有"));
        QCOMPARE(ext[0].mode, 1);
        QCOMPARE(ext[1].timeMs, qint64(12340));
        QCOMPARE(ext[1].mode, 0);
        // The fourth number in "p" plays no part; the colour is the third.
        QCOMPARE(ext[1].color, 0xFFFFFF);
        // The doubled backslash leaves an escape for the JSON parser, so the text holds a real
        // line break, which becomes a blank.
        QCOMPARE(ext[2].text, QStringLiteral("你好 世界"));
        QCOMPARE(ext[2].mode, 2);

        Json rows = Json::array();
        // Time and id come from the row itself, while text, colour and mode come from the object
        // text in its content.
        rows.push_back(withContentText(j("{'id':77,'time_point':4200,'uid':5}"), j("{'content':'經典','color':'#ff0000','mode':0}")));
        rows.push_back(withContentText(j("{'id':78,'time_point':1000}"), j("{'text':'好耶','c':'16776960','type':'5'}")));
        const Json payload = j("{'type':'get','id':'1','play':'p','part':'1','start_time':0,'end_time':60000}");
        const Json reply = Json::object({{"code", 0}, {"data", Json::object({{"list", rows}})}});
        const DanmakuReplyData data = parseDanmakuReply(QStringLiteral("video.danmaku"), payload, reply);
        // The kind is checked first, since std::get throws when the variant holds the other one.
        QVERIFY(std::holds_alternative<DanmakuCommentList>(data));
        const DanmakuCommentList in = std::get<DanmakuCommentList>(data);
        QCOMPARE(int(in.size()), 2);
        // The rows are sorted too: 1000 ms goes before 4200 ms.
        QCOMPARE(in[0].key(), QStringLiteral("internal|78|1000|好耶"));
        QCOMPARE(in[0].color, 0xFFFF00);
        QCOMPARE(in[0].mode, 5);
        QCOMPARE(in[1].text, QStringLiteral("经典"));
        QCOMPARE(in[1].color, 0xFF0000);
        QCOMPARE(in[1].mode, 0);
        // A list the worker made passes through unchanged.
        QCOMPARE(toDanmakuCommentList(data, kDanmakuSourceExternal), in);
    }

    void otherCommandsUntouched()
    {
        // This would parse as a comment list, so getting the same JSON back shows that it was not
        // touched.
        const Json data = j("[{'cid':1,'m':'x'}]");
        // For this command just the exact type 'get' asks for comments. Another type, a missing
        // one, a payload that is a list and the upper-case spelling all leave the reply as JSON.
        for (const Json &payload : {j("{'type':'put'}"), j("{}"), j("[]"), j("{'type':'GET'}")}) {
            const DanmakuReplyData r = parseDanmakuReply(QStringLiteral("video.danmaku"), payload, data);
            QVERIFY(std::holds_alternative<Json>(r));
            QCOMPARE(std::get<Json>(r), data);
        }
        const DanmakuReplyData r = parseDanmakuReply(QStringLiteral("danmaku.search_external"), Json(), data);
        QCOMPARE(std::get<Json>(r), data);
    }

    void simplification_data()
    {
        QTest::addColumn<QString>("traditional");
        QTest::addColumn<QString>("simplified");
        // Single characters, words and mixed text. The last row has an emoji, which takes two
        // UTF-16 units and must stay whole beside a converted character.
        const char *const rows[][2] = {
            {"愛", "爱"}, {"們", "们"}, {"後", "后"}, {"乾", "干"}, {"髮", "发"}, {"隻", "只"}, {"係", "系"},
            {"妳", "你"}, {"絳", "绛"}, {"壟", "垄"}, {"墊", "垫"}, {"謔", "谑"}, {"僥", "侥"}, {"濫", "滥"},
            {"寧", "宁"}, {"滾", "滚"}, {"餘", "馀"}, {"線", "线"}, {"鉅", "钜"}, {"諮", "谘"}, {"愛情", "爱情"},
            {"這是什麼", "这是什么"}, {"a😀愛", "a😀爱"}};
        for (const auto &row : rows)
            QTest::newRow(row[0]) << QString::fromUtf8(row[0]) << QString::fromUtf8(row[1]);
    }
    void simplification()
    {
        QFETCH(QString, traditional);
        QFETCH(QString, simplified);
        QCOMPARE(toSimplifiedChinese(traditional), simplified);
        // The same text again, now as a temporary; both ways of passing it must agree.
        QCOMPARE(toSimplifiedChinese(QString(traditional)), simplified);
    }

    void unchangedTextIsNotCopied()
    {
        const QString text = QStringLiteral("简体中文 plain 😀");
        const QString same = toSimplifiedChinese(text);
        QCOMPARE(same, text);
        // Equal addresses show that the result shares the buffer of the input. QString copies
        // share their data until one is changed, so text with nothing to convert costs no
        // allocation.
        QCOMPARE(same.constData(), text.constData());
        // A null string stays null and does not turn into a merely empty one.
        QVERIFY(toSimplifiedChinese(QString()).isNull());
        // A lone surrogate passes as it is.
        const QString lone = QString(QChar(0xD800)) + QStringLiteral("愛");
        // Half a surrogate pair is not a character, but it must neither stop the conversion nor
        // swallow the character after it.
        QCOMPARE(toSimplifiedChinese(lone), QString(QChar(0xD800)) + QStringLiteral("爱"));
    }

    void tableSize()
    {
        // A lower bound, so the table can grow, while a badly shortened one is noticed.
        QVERIFY(simplifiedChineseTable().size() > 2600);
        QVERIFY(simplifiedChineseTable().contains(U'餘'));
        QVERIFY(!simplifiedChineseTable().contains(U'a'));
    }

    void externalModels()
    {
        const ExternalAnime a = parseExternalAnime(j("{'bangumiId':'12','animeTitle':' 某番 ','typeDescription':'TV动画','episodes':'24'}"));
        QCOMPARE(a.id, qint64(12));
        QCOMPARE(a.title, QStringLiteral("某番"));
        QCOMPARE(a.type, QStringLiteral("TV动画"));
        QCOMPARE(a.episodeCount, qint64(24));
        QVERIFY(a.isUsable());
        // Usable needs both parts: here the title is missing, and below the id is negative.
        QVERIFY(!parseExternalAnime(j("{'id':3}")).isUsable());
        QVERIFY(!parseExternalAnime(j("{'id':-1,'title':'x'}")).isUsable());
        const ExternalEpisode e = parseExternalEpisode(j("{'episodeId':5,'name':'第1话','sort':1.0}"));
        QCOMPARE(e.id, qint64(5));
        QCOMPARE(e.title, QStringLiteral("第1话"));
        // The number is kept as text, so 1.0 keeps its decimal.
        QCOMPARE(e.number, QStringLiteral("1.0"));
        QVERIFY(!parseExternalEpisode(j("[]")).isUsable());
    }
};

// No application object exists here, so parsing and conversion must not depend on one.
QTEST_APPLESS_MAIN(TestDanmakuComment)
#include "tst_danmaku_comment.moc"
