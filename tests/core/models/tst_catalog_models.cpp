/*
 * Runs catalogue JSON through the parsers for videos, play lines, history, channels and comments,
 * then checks how list data and detail data are merged. The larger parsers build on small ones
 * that are also tested alone: text lists, play lines and the conversion of a watch position to
 * seconds. Entries that cannot be used are dropped from lists, while missing members of a usable
 * entry get defaults. Placeholder colours are derived from the id or name, so the same video looks
 * the same each time.
 */
#include "models/CatalogModels.h"
#include "models/CommentModels.h"

#include "JsonFixture.h"

#include <QtTest>

#include <cmath>

using namespace tavik;
using tavik::test::j;

class TestCatalogModels : public QObject {
    Q_OBJECT
private slots:
    void videoInfoFields()
    {
        const Json o = j("{'vid':1234,'vname':'进击的巨人','serial':'更新至12集','desc':'d','category':'动作',"
                         "'year':2013,'pic':'http://p/1.jpg','backdrop':'b','thumb':'t','channel':'2','ischarge':'1',"
                         "'isCollect':'true','score':'9.5','commentCount':'88',"
                         "'history':{'play':'line1','episode':'第2集','progress':125000},"
                         "'parts':[{'play':'l1','play_zh':'线路一','part':['第1集',' 第2集 ',null,'']},'junk',{'line':'x'}]}");
        const VideoInfo v = parseVideoInfo(o);
        QCOMPARE(v.id, QStringLiteral("1234"));
        QCOMPARE(v.name, QStringLiteral("进击的巨人"));
        QCOMPARE(v.remark, QStringLiteral("更新至12集"));
        QCOMPARE(v.year, QStringLiteral("2013"));
        QCOMPARE(v.poster, QStringLiteral("http://p/1.jpg"));
        QCOMPARE(v.channelId, qint64(2));
        QVERIFY(v.isCharge);
        QVERIFY(v.collected);
        QCOMPARE(v.score, 9.5);
        QCOMPARE(v.commentTotal, qint64(88));
        QCOMPARE(v.history.play, QStringLiteral("line1"));
        QCOMPARE(v.history.part, QStringLiteral("第2集"));
        // The stored progress of 125000 is large enough to be read as milliseconds, which gives
        // 125 seconds.
        QCOMPARE(v.history.seconds, qint64(125));
        // 'junk' is text and is skipped. The last object is kept although it has no known member.
        QCOMPARE(v.lines.size(), 2);
        QCOMPARE(v.lines[0].label, QStringLiteral("线路一"));
        // Part names are trimmed, and the null and the blank one are dropped.
        QCOMPARE(v.lines[0].parts, QStringList({QStringLiteral("第1集"), QStringLiteral("第2集")}));
        // An object without a play name gets the default "line", and the label then repeats the
        // play name.
        QCOMPARE(v.lines[1].play, QStringLiteral("line"));
        QCOMPARE(v.lines[1].label, QStringLiteral("line"));
        QVERIFY(v.lines[1].parts.isEmpty());
        QCOMPARE(v.placeholderColors, placeholderColorsFor(QStringLiteral("1234")));
    }

    void malformedVideos_data()
    {
        QTest::addColumn<Json>("object");
        QTest::newRow("array") << j("[1]");
        QTest::newRow("empty object") << j("{}");
        // Each member has a type or text its reader cannot use; the result must match that of an
        // empty object for the values checked below.
        QTest::newRow("wrong types") << j("{'id':{'a':1},'parts':5,'history':'x','score':'abc','cid':[1]}");
    }
    void malformedVideos()
    {
        QFETCH(Json, object);
        const VideoInfo v = parseVideoInfo(object);
        QCOMPARE(v.name, kUnknownVideoName);
        QVERIFY(v.lines.isEmpty());
        QVERIFY(!v.history.isSet());
        QCOMPARE(v.score, 0.0);
        QCOMPARE(v.channelId, qint64(0));
    }

    void playLines_data()
    {
        QTest::addColumn<Json>("parts");
        QTest::addColumn<int>("lines");
        // A lone object counts as a list of one, but text is not split into lines.
        QTest::newRow("single object") << j("{'play':'a','part':'1'}") << 1;
        QTest::newRow("text") << Json("a,b") << 0;
        QTest::newRow("list with junk") << j("[{'play':'a'},1,'x',null,{'play':'b'}]") << 2;
        QTest::newRow("number") << Json(3) << 0;
    }
    void playLines()
    {
        QFETCH(Json, parts);
        QFETCH(int, lines);
        QCOMPARE(parsePlayLines(parts).size(), lines);
    }

    void textLists_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QStringList>("expected");
        // Text is split at commas, then each piece is trimmed and blank pieces are dropped, so the
        // stray commas leave no empty entries.
        QTest::newRow("comma text") << Json(" 第1集 , 第2集 ,, ,") << QStringList{u"第1集"_qs, u"第2集"_qs};
        QTest::newRow("object") << j("{'a':'b'}") << QStringList();
        // Numbers and booleans inside a list become text; the null and the blank are dropped.
        QTest::newRow("list of mixed") << j("[1,' a ',null,true,'']") << QStringList{"1", "a", "true"};
        QTest::newRow("number") << Json(2024) << QStringList{"2024"};
        QTest::newRow("null") << Json() << QStringList();
    }
    void textLists()
    {
        QFETCH(Json, value);
        QFETCH(QStringList, expected);
        QCOMPARE(parseTextList(value), expected);
    }

    void watchSeconds_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("9999 seconds") << qint64(9999) << qint64(9999);
        // The unit is judged by size: from 10000 up a value is taken as milliseconds and rounded
        // to the nearest second, below that as seconds. So 9999 stays 9999 while 10000 becomes 10.
        QTest::newRow("10000 ms") << qint64(10000) << qint64(10);
        QTest::newRow("10500 rounds up") << qint64(10500) << qint64(11);
        QTest::newRow("10499 rounds down") << qint64(10499) << qint64(10);
        QTest::newRow("negative") << qint64(-5) << qint64(0);
        // The largest value ends in 807, so it rounds up, hence the + 1. Adding 500 before
        // dividing would overflow.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << std::numeric_limits<qint64>::max() / 1000 + 1;
    }
    void watchSeconds()
    {
        QFETCH(qint64, value);
        QFETCH(qint64, seconds);
        // The namespace is needed because the test of the same name hides the function inside this
        // class.
        QCOMPARE(tavik::watchSeconds(value), seconds);
    }

    void videoListKeepsObjectsWithIds()
    {
        // Two of the four entries remain: the object without an id and the text are dropped, and
        // 'vid' serves as an id too.
        const QList<VideoInfo> list = parseVideoList(j("{'data':{'list':[{'id':'1'},{'name':'no id'},'x',{'vid':2}]}}"));
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[1].id, QStringLiteral("2"));
        QVERIFY(parseVideoList(j("{'data':5}")).isEmpty());
    }

    void historyItems()
    {
        const QList<HistoryItem> list = parseHistoryList(
            j("[{'id':'v1','player':'p','play':'q','episode':'e','timePoint':'30000','update_time':'t'},{'name':'x'}]"));
        // The second entry has a name but no id, so there is no video to return to and it is
        // dropped.
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].videoId, QStringLiteral("v1"));
        QCOMPARE(list[0].play, QStringLiteral("q")); // "play" before "player" here
        QCOMPARE(list[0].part, QStringLiteral("e"));
        QCOMPARE(list[0].seconds, qint64(30));
        QCOMPARE(list[0].name, kUnknownVideoName);
        QCOMPARE(list[0].updatedAt, QStringLiteral("t"));
        // A watch point tries "player" first.
        QCOMPARE(parseWatchPoint(j("{'player':'p','play':'q'}")).play, QStringLiteral("p"));
    }

    void channels()
    {
        const Channel c = parseChannel(j("{'id':'3','name':'','oid':2.7}"));
        QCOMPARE(c.id, qint64(3));
        QCOMPARE(c.name, QStringLiteral("频道"));
        // 2.7 is cut to 2, not rounded to 3.
        QCOMPARE(c.order, qint64(2));
        const ChannelOptions o = parseChannelOptions(j("{'id':1,'name':'动漫','areas':'日本,中国','types':['热血'],'years':{'a':1}}"));
        // The areas come as comma text and the types as a list; both give a list. The years are an
        // object and give none.
        QCOMPARE(o.areas, QStringList({u"日本"_qs, u"中国"_qs}));
        QCOMPARE(o.types, QStringList({u"热血"_qs}));
        QVERIFY(o.years.isEmpty());
    }

    void comments()
    {
        const Comment named = parseComment(
            j("{'cid':5,'user':{'nickname':'阿强','face':'f'},'comment':'這個好','hits':'3','isvip':1,'islike':'true'}"));
        QCOMPARE(named.id, QStringLiteral("5"));
        QCOMPARE(named.userName, QStringLiteral("阿强"));
        QCOMPARE(named.avatar, QStringLiteral("f"));
        // The comment text is turned into simplified characters while it is read.
        QCOMPARE(named.text, QStringLiteral("这个好"));
        QCOMPARE(named.likes, qint64(3));
        QVERIFY(named.isVip);
        QVERIFY(named.liked);
        QCOMPARE(parseComment(j("{'id':1,'user':'x'}")).userName, kAnonymousUserName);
    }

    void commentPages()
    {
        const CommentPage fromList = parseCommentPage(j("[{'id':1,'content':'a'},{'text':'only text'},{'likes':3},'x']"));
        QCOMPARE(fromList.total, qint64(0));
        // A comment is kept for its text, even without an id. The entry with just likes and the
        // bare text are dropped.
        QCOMPARE(fromList.comments.size(), 2);
        const CommentPage fromObject = parseCommentPage(j("{'count':'40','data':{'items':[{'id':1}]}}"));
        // The total is the count stated by the reply, not the number of comments on this page. The
        // bare list above states none, so its total is 0.
        QCOMPARE(fromObject.total, qint64(40));
        QCOMPARE(fromObject.comments.size(), 1);
    }

    void placeholderColors()
    {
        const PlaceholderColors a = placeholderColorsFor(QStringLiteral("42"));
        QCOMPARE(placeholderColorsFor(QStringLiteral("42")), a);
        // The top byte of the colour must be full, which makes it opaque.
        QCOMPARE(a.start >> 24, 0xFFu);
        // The seed is the id, else the name.
        const VideoInfo byName = parseVideoInfo(j("{'name':'某番'}"));
        QCOMPARE(byName.placeholderColors, placeholderColorsFor(u"某番"_qs));
        // Every seed lands on one of the six rows.
        QSet<quint32> starts;
        for (int i = 0; i < 200; ++i)
            starts.insert(placeholderColorsFor(QString::number(i)).start);
        // Exactly six also means that the rows have different start colours and that 200 seeds
        // reach each of them.
        QCOMPARE(starts.size(), 6);
    }

    void mergeDetail()
    {
        const VideoInfo base = parseVideoInfo(j("{'id':'1','name':'列表名','pic':'p','score':8.1,'comment_total':5,"
                                                "'history':{'part':'2'},'parts':[{'play':'a'}]}"));
        // The zeros here stand for values the detail does not know. They must not overwrite the
        // score and comment total from the list.
        const VideoInfo detail = parseVideoInfo(j("{'id':'1','summary':'s','score':0,'comment_total':0,'cid':3,'iscollect':1}"));
        const VideoInfo m = mergeVideoDetail(base, detail);
        QCOMPARE(m.name, QStringLiteral("列表名")); // a detail without a name keeps the list's
        QCOMPARE(m.summary, QStringLiteral("s"));
        QCOMPARE(m.poster, QStringLiteral("p"));
        QCOMPARE(m.score, 8.1);
        QCOMPARE(m.commentTotal, qint64(5));
        QCOMPARE(m.history.part, QStringLiteral("2"));
        // A detail without play lines keeps those of the list.
        QCOMPARE(m.lines.size(), 1);
        QCOMPARE(m.channelId, qint64(3));
        QVERIFY(m.collected);
        QCOMPARE(m.placeholderColors, base.placeholderColors);

        VideoInfo nanDetail = detail;
        // NaN is not equal to 0, so a plain test for zero would let it through; it has to count as
        // no score too.
        nanDetail.score = std::nan("");
        QCOMPARE(mergeVideoDetail(base, nanDetail).score, 8.1);
        VideoInfo named = detail;
        named.name = QStringLiteral("详情名");
        named.lines = parsePlayLines(j("[{'play':'x'},{'play':'y'}]"));
        const VideoInfo m2 = mergeVideoDetail(base, named);
        QCOMPARE(m2.name, QStringLiteral("详情名"));
        // The two lines of the detail replace the one from the list; joined, they would be three.
        QCOMPARE(m2.lines.size(), 2);
    }
};

QTEST_APPLESS_MAIN(TestCatalogModels)
#include "tst_catalog_models.moc"
