/*
 * Pins down how a play reply becomes an address with qualities, VIP flag, label and headers, and
 * which message is raised when no address is found. A slot with a matching _data slot runs once
 * per row, and its QFETCH names must match the columns added there. Address and failure rows go
 * through parsePlayInfo; labels and headers are checked on the smaller helpers. All replies are
 * built in memory, so the tests need no application object.
 */
#include "models/PlayInfo.h"

#include "error/AppError.h"

#include "JsonFixture.h"

#include <QtTest>

using namespace tavik;
using tavik::test::j;

namespace {

// An empty result means the parse succeeded, so a row that expects a message fails when nothing is
// raised. An unexpected detail replaces the message, which makes the comparison fail too.
QString failureOf(const Json &data)
{
    try {
        parsePlayInfo(data);
    } catch (const AppError &e) {
        // Play-reply failures carry no detail.
        return e.detail() ? QStringLiteral("unexpected detail") : e.message();
    }
    return {};
}

} // namespace

class TestPlayInfo : public QObject {
    Q_OBJECT
private slots:
    void defaultIndex_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QString>("url");
        const Json list = j("[{'url':'u0','name':'480P'},{'url':'u1'},{'url':'u2'}]");
        QTest::newRow("default 2") << Json::object({{"list", list}, {"default", 2}}) << "u2";
        QTest::newRow("default as text") << Json::object({{"list", list}, {"default", "1"}}) << "u1";
        // Three entries allow indexes 0 to 2, so 5 and the -1 below both fall back to entry 0.
        QTest::newRow("default 5") << Json::object({{"list", list}, {"default", 5}}) << "u0";
        QTest::newRow("default -1") << Json::object({{"list", list}, {"default", -1}}) << "u0";
        QTest::newRow("bare list") << list << "u0";
        // Entry 0 has no address and v is VIP, so the first free address, f, wins.
        QTest::newRow("default without address, first free")
            << j("{'default':0,'list':[{'name':'a'},{'url':'v','vip':1},{'play_url':'f'}]}") << "f";
        // With no free address the first playable one is taken. The text 'true' has to count as
        // VIP, or v2 would be picked as free.
        QTest::newRow("default without address, all vip")
            << j("{'default':0,'list':[{'name':'a'},{'url':'v1','vip_type':2},{'url':'v2','vip':'true'}]}") << "v1";
        QTest::newRow("single object") << j("{'playUrl':' s ','vip':true}") << "s";
    }
    void defaultIndex()
    {
        QFETCH(Json, data);
        QFETCH(QString, url);
        QCOMPARE(parsePlayInfo(data).url, url);
    }

    void qualitiesKeepOnlyPlayable()
    {
        // Four entries give two qualities: the string and the object without address are dropped.
        // With no default the first is chosen although it is VIP, and the overall label and flag
        // follow it.
        const PlayInfo info = parsePlayInfo(
            j("{'list':[{'url':'a','resolution':'1080P','vip':1},'junk',{'title':'x'},{'url':'b','vip':0}]}"));
        QCOMPARE(info.qualities.size(), 2);
        QVERIFY(info.qualities[0].isVip);
        QVERIFY(info.isVip);
        QCOMPARE(info.label, QStringLiteral("1080P"));
        QCOMPARE(info.qualities[1].type, QStringLiteral("hls"));
    }

    void singlePlayableQualityIsNeverVip()
    {
        // The entry without address does not count, which leaves one playable quality, and its VIP
        // flag is cleared.
        const PlayInfo info = parsePlayInfo(j("{'list':[{'url':'a','vip':true},{'name':'no url'}]}"));
        QCOMPARE(info.qualities.size(), 1);
        QVERIFY(!info.qualities[0].isVip);
        QVERIFY(!info.isVip);
        QVERIFY(!parsePlayInfo(j("{'url':'a','vip':true}")).qualities[0].isVip);
    }

    void failures_data()
    {
        QTest::addColumn<Json>("data");
        QTest::addColumn<QString>("message");
        QTest::newRow("number") << Json(3) << kPlayNoAddressMessage;
        QTest::newRow("null") << Json() << kPlayNoAddressMessage;
        // A list that is not an array is ignored, and an address of blanks counts as missing.
        QTest::newRow("object without list or url") << j("{'list':'x','url':'  '}") << kPlayNoAddressMessage;
        QTest::newRow("data nested twice") << j("{'data':{'data':{'url':'u'}}}") << kPlayNoAddressMessage;
        QTest::newRow("empty list") << j("{'list':[]}") << kPlayEmptyListMessage;
        // Entries that are not objects are skipped, so this ends like the empty list. The row
        // below does have objects and gets the message about addresses.
        QTest::newRow("list without objects") << j("[1,'a',null]") << kPlayEmptyListMessage;
        QTest::newRow("no addresses") << j("[{'name':'a'},{'url':''}]") << kPlayEmptyUrlMessage;
    }
    void failures()
    {
        QFETCH(Json, data);
        QFETCH(QString, message);
        QCOMPARE(failureOf(data), message);
    }

    void labels_data()
    {
        QTest::addColumn<Json>("object");
        QTest::addColumn<QString>("label");
        QTest::newRow("codec only name") << j("{'name':'HEVC'}") << "默认";
        QTest::newRow("codec with punctuation") << j("{'name':'h.264'}") << "默认";
        QTest::newRow("named quality") << j("{'name':'蓝光 1080P'}") << "蓝光 1080P";
        QTest::newRow("resolution first") << j("{'resolution':'720P','title':'t','name':'n'}") << "720P";
        QTest::newRow("label") << j("{'label':'4K'}") << "4K";
        QTest::newRow("nothing") << j("{}") << "默认";
    }
    void labels()
    {
        QFETCH(Json, object);
        QFETCH(QString, label);
        QCOMPARE(qualityLabelOf(object), label);
    }

    void headers_data()
    {
        QTest::addColumn<Json>("quality");
        QTest::addColumn<QStringList>("entries"); // name=value, sorted by name
        const Json headerText = j("{'Referer':' https://r ','X':1}");
        QTest::newRow("json text") << Json::object({{"url", "u"}, {"headers", headerText.dump()}})
                                   << QStringList{"Referer=https://r", "X=1"};
        // An empty headers object does not hide lua_header.
        QTest::newRow("empty headers, lua_header") << j("{'url':'u','headers':{},'lua_header':{'User-Agent':'ua'}}")
                                                   << QStringList{"User-Agent=ua"};
        QTest::newRow("empty names and values dropped") << j("{'url':'u','headers':{'':'v','A':'','B':null,'C':'c'}}")
                                                        << QStringList{"C=c"};
        // Unreadable headers leave the quality without headers instead of raising an error.
        QTest::newRow("malformed text") << Json::object({{"url", "u"}, {"headers", "{oops"}}) << QStringList();
        QTest::newRow("array") << j("{'url':'u','headers':[1,2]}") << QStringList();
    }
    void headers()
    {
        QFETCH(Json, quality);
        QFETCH(QStringList, entries);
        QStringList got;
        const PlayHeaderMap h = parseQuality(quality).headers;
        // Entries are compared in order, so the map has to iterate by name.
        for (auto it = h.begin(); it != h.end(); ++it)
            got << it.key() + u'=' + it.value();
        QCOMPARE(got, entries);
    }

    void normalizeLabels()
    {
        QCOMPARE(normalizeQualityLabel(QStringLiteral("1080 P")), normalizeQualityLabel(QStringLiteral("1080p")));
        // Case and blanks do not count, inner ones and the ideographic space U+3000 included.
        QCOMPARE(normalizeQualityLabel(QStringLiteral(" HLS\u3000HEVC ")), QStringLiteral("hlshevc"));
        QCOMPARE(normalizeQualityLabel(Json()), QString(""));
        QCOMPARE(normalizeQualityLabel(Json(1080)), QStringLiteral("1080"));
    }

    void codecNames()
    {
        for (const char *codec : {"H264", "h265", "H266", "hevc", "AVC", "avc1", "AV1", "vp9", "VVC", "H-264"})
            QVERIFY2(isCodecOnlyLabel(QString::fromLatin1(codec)), codec);
        QVERIFY(!isCodecOnlyLabel(QStringLiteral("HEVC 1080P")));
        QVERIFY(!isCodecOnlyLabel(QString()));
    }
};

QTEST_APPLESS_MAIN(TestPlayInfo)
#include "tst_play_info.moc"
