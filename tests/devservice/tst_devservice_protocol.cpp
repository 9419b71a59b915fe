// The stand-in's envelope checks, reply form, handles and reply-string bookkeeping.
#include "DevServiceLibrary.h"

#include <QtTest>

using Json = DevServiceLibrary::Json;

// Sends exact request bytes to the library and checks the replies, the error texts and the
// counters for strings, frees and services. One service is opened in initTestCase and shared by
// the slots. Paired _data slots supply rows in which a single departure from a good envelope
// should produce a known word in the error detail. The counter slots compare with a value read at
// their start, so they do not depend on what ran before.
class TestDevServiceProtocol : public QObject {
    Q_OBJECT

    DevServiceLibrary lib;
    void *service = nullptr;

    // Throws on text that is not JSON, so a garbled reply fails the test at this point.
    Json parse(const std::string &text) { return Json::parse(text); }

private slots:
    void initTestCase()
    {
        QVERIFY2(lib.loaded(), lib.error().c_str());
        service = lib.newService();
        QVERIFY(service);
    }

    void wellFormedEnvelopesAreServed_data()
    {
        QTest::addColumn<QString>("request");
        // The version comes from the library, so the good rows stay good when it changes.
        const QString v = QString::number(lib.protocolVersion());
        QTest::newRow("plain") << R"({"request_id":"tavik-catalog-1734300000000-1","command":"catalog.get_channels","payload":{},"protocol_version":)" + v + "}";
        // The first word of the id is free, and neither the middle number nor the counter has to
        // look like the client's.
        QTest::newRow("other word, big counter")
            << R"({"request_id":"norrow-catalog-1-907","command":"catalog.get_channels","payload":{},"protocol_version":)" + v + "}";
        QTest::newRow("raw UTF-8 and control escape")
            << R"({"request_id":"tavik-catalog-5-2","command":"catalog.search_video","payload":{"key":"星海\u001f","page":"1","limit":"22"},"protocol_version":)" + v + "}";
    }
    void wellFormedEnvelopesAreServed()
    {
        QFETCH(QString, request);
        const auto raw = lib.callRaw(service, request.toStdString().c_str());
        QVERIFY(!raw.null);
        const Json reply = parse(raw.text);
        // The default false makes a reply without "ok" fail as well.
        QCOMPARE(reply.value("ok", false), true);
        // A blank or line break between members would be lost on parsing, and the dumped text
        // would then differ from the raw one.
        QVERIFY(reply.contains("data"));
        // Replies come back compact, like the client's own envelopes.
        QCOMPARE(QString::fromStdString(raw.text), QString::fromStdString(reply.dump()));
    }

    // The column is QByteArray and not QString because one row holds bytes that are not valid
    // UTF-8 and must arrive unchanged.
    void malformedEnvelopesGetAnErrorReply_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("problem");
        const QByteArray v = QByteArray::number(lib.protocolVersion());
        // A good set of members without its braces, so a row can put something behind the closing
        // brace or add a member before it.
        const QByteArray ok = R"("request_id":"tavik-catalog-1-1","command":"catalog.get_channels","payload":{},"protocol_version":)" + v;
        QTest::newRow("blank after colon") << QByteArray(R"({"request_id": "tavik-catalog-1-1","command":"catalog.get_channels","payload":{},"protocol_version":)" + v + "}") << "compact";
        QTest::newRow("trailing newline") << QByteArray("{" + ok + "}\n") << "compact";
        QTest::newRow("members out of order") << QByteArray(R"({"command":"catalog.get_channels","request_id":"tavik-catalog-1-1","payload":{},"protocol_version":)" + v + "}") << "order";
        // A missing or extra member is reported with the same word as a wrong order.
        QTest::newRow("member missing") << QByteArray(R"({"request_id":"tavik-catalog-1-1","command":"catalog.get_channels","payload":{}})") << "order";
        QTest::newRow("extra member") << QByteArray("{" + ok + R"(,"x":1})") << "order";
        // A usual JSON parser silently keeps one of two equal members, so this has to be noticed
        // during parsing. The two ids differ but are both well formed, which leaves the repetition
        // as the only problem.
        QTest::newRow("duplicate member") << QByteArray(R"({"request_id":"tavik-catalog-1-1","request_id":"tavik-catalog-1-2","command":"catalog.get_channels","payload":{},"protocol_version":)" + v + "}") << "duplicate";
        QTest::newRow("id without counter") << QByteArray(R"({"request_id":"tavik-catalog-1","command":"catalog.get_channels","payload":{},"protocol_version":)" + v + "}") << "request_id";
        // The counter starts at 1: the same id ending in 1 is accepted elsewhere in these rows.
        QTest::newRow("id counter 0") << QByteArray(R"({"request_id":"tavik-catalog-1-0","command":"catalog.get_channels","payload":{},"protocol_version":)" + v + "}") << "request_id";
        QTest::newRow("id upper-case word") << QByteArray(R"({"request_id":"Tavik-catalog-1-1","command":"catalog.get_channels","payload":{},"protocol_version":)" + v + "}") << "request_id";
        QTest::newRow("id as number") << QByteArray(R"({"request_id":7,"command":"catalog.get_channels","payload":{},"protocol_version":)" + v + "}") << "request_id";
        QTest::newRow("command without area") << QByteArray(R"({"request_id":"tavik-catalog-1-1","command":"channels","payload":{},"protocol_version":)" + v + "}") << "command";
        QTest::newRow("payload array") << QByteArray(R"({"request_id":"tavik-catalog-1-1","command":"catalog.get_channels","payload":[],"protocol_version":)" + v + "}") << "payload";
        QTest::newRow("payload text") << QByteArray(R"({"request_id":"tavik-catalog-1-1","command":"catalog.get_channels","payload":"{}","protocol_version":)" + v + "}") << "payload";
        // This row holds only as long as the library's own version is not 99.
        QTest::newRow("other version") << QByteArray(R"({"request_id":"tavik-catalog-1-1","command":"catalog.get_channels","payload":{},"protocol_version":99})") << "protocol_version";
        // With version 3 this would send 3.0: equal in value, yet refused because it is not an
        // integer.
        QTest::newRow("version as real") << QByteArray(R"({"request_id":"tavik-catalog-1-1","command":"catalog.get_channels","payload":{},"protocol_version":)" + v + ".0}") << "protocol_version";
        QTest::newRow("version as text") << QByteArray("{\"request_id\":\"tavik-catalog-1-1\",\"command\":\"catalog.get_channels\",\"payload\":{},\"protocol_version\":\"" + v + "\"}") << "protocol_version";
        // Valid JSON, but characters outside ASCII have to be sent raw.
        QTest::newRow("escaped non-ASCII") << QByteArray(R"({"request_id":"tavik-catalog-1-1","command":"catalog.search_video","payload":{"key":"\u661f","page":"1","limit":"22"},"protocol_version":)" + v + "}") << "non-ASCII";
        QTest::newRow("not JSON") << QByteArray("{oops") << "not valid JSON";
        // 0xC3 opens a two-byte UTF-8 sequence and 0x28 cannot continue it. The literal is split
        // in three because a raw string would not turn \x into bytes.
        QTest::newRow("invalid UTF-8") << QByteArray(R"({"request_id":"tavik-catalog-1-1","command":"catalog.search_video","payload":{"key":")" "\xC3\x28" R"(","page":"1","limit":"22"},"protocol_version":)" + v + "}") << "not valid JSON";
        // Valid JSON of the wrong kind, so the expected word differs from that of the unparsable
        // rows.
        QTest::newRow("array envelope") << QByteArray("[1,2]") << "object";
    }
    void malformedEnvelopesGetAnErrorReply()
    {
        QFETCH(QByteArray, request);
        QFETCH(QString, problem);
        const auto raw = lib.callRaw(service, request.constData());
        // Even a request that cannot be parsed gets a reply string, not null.
        QVERIFY(!raw.null);
        const Json reply = parse(raw.text);
        QCOMPARE(reply.value("ok", true), false);
        // The message is the same for every row; only the detail tells the causes apart.
        QCOMPARE(QString::fromStdString(reply["error"].value("message", "")), QStringLiteral("请求格式非法"));
        const QString detail = QString::fromStdString(reply["error"].value("detail", ""));
        QVERIFY2(detail.contains(problem), qPrintable(detail));
    }

    void nullRequestAndUnknownHandleAreAnswered()
    {
        auto raw = lib.callRaw(service, nullptr);
        QVERIFY(!raw.null);
        QCOMPARE(parse(raw.text)["error"].value("message", ""), "请求格式非法");
        // A readable address that newService never returned. The envelope sent with it is well
        // formed, so the handle is the only thing left to complain about.
        int notAService = 0;
        raw = lib.callRaw(&notAService, lib.envelope("catalog.get_channels", Json::object()).c_str());
        QCOMPARE(parse(raw.text)["error"].value("message", ""), "服务句柄无效");
    }

    void unknownCommandAndBadPayloadFail_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail");
        QTest::newRow("unknown") << "catalog.nothing" << "{}" << "未知命令" << "catalog.nothing";
        // Number types differ by command: search_video wants page as text, whereas the next row
        // passes page as an integer to get_video_list and is refused only for its text limit.
        QTest::newRow("page as integer") << "catalog.search_video" << R"({"key":"星海","page":1,"limit":"22"})" << "参数错误" << "payload.page";
        QTest::newRow("limit as text") << "catalog.get_video_list" << R"({"channel":0,"page":1,"limit":"10"})" << "参数错误" << "payload.limit";
        QTest::newRow("resolve missing") << "video.play" << R"({"id":"1001","play":"tavik","part":"第1集","time":0,"quality":""})" << "参数错误" << "payload.resolve";
        // The payload is well formed here; the failure comes from looking up the episode, and the
        // detail names it.
        QTest::newRow("no such episode") << "video.play" << R"({"id":"1001","play":"tavik","part":"第99集","time":0,"quality":"","resolve":true})" << "该剧集暂无播放源" << "第99集";
    }
    void unknownCommandAndBadPayloadFail()
    {
        QFETCH(QString, command);
        QFETCH(QString, payload);
        QFETCH(QString, message);
        QFETCH(QString, detail);
        const Json reply = lib.call(service, command.toStdString(), Json::parse(payload.toStdString()));
        QCOMPARE(reply.value("ok", true), false);
        QCOMPARE(QString::fromStdString(reply["error"].value("message", "")), message);
        QVERIFY(QString::fromStdString(reply["error"].value("detail", "")).contains(detail));
    }

    void replyStringsAreCountedUntilFreed()
    {
        // Only differences from this value are checked: plus 2 after two calls, plus 1 after the
        // first free, and back to the start after the last.
        const int64_t before = lib.liveStrings();
        const std::string request = lib.envelope("catalog.get_channels", Json::object());
        // The function pointers are called directly so that this slot owns the strings and decides
        // when each is freed.
        char *a = lib.m_handle_command(service, request.c_str());
        char *b = lib.m_handle_command(service, request.c_str());
        QVERIFY(a && b);
        QCOMPARE(lib.liveStrings(), before + 2);
        lib.m_free(a);
        QCOMPARE(lib.liveStrings(), before + 1);
        const int64_t bad = lib.badFrees();
        // No reply may be requested between the two frees of a. A new string could get the same
        // address, and the second free would then be a valid one.
        lib.m_free(a); // a second free is counted, not carried out
        char foreign[] = "not from the library";
        lib.m_free(foreign);
        lib.m_free(nullptr);
        // The repeated free and the foreign pointer count; freeing null does not, hence 2 and not
        // 3.
        QCOMPARE(lib.badFrees(), bad + 2);
        lib.m_free(b);
        QCOMPARE(lib.liveStrings(), before);
    }

    void everyServiceObjectIsCountedAndAnswers()
    {
        const int64_t before = lib.servicesCreated();
        void *second = lib.newService("tavik-ostrel", "");
        QVERIFY(second);
        QVERIFY(second != service);
        QCOMPARE(lib.servicesCreated(), before + 1);
        // Both services report the same address, port included, so they share one HTTP server.
        QCOMPARE(lib.httpBase(second), lib.httpBase(service));
        QVERIFY(QString::fromStdString(lib.httpBase(service)).startsWith("http://127.0.0.1:"));
        QCOMPARE(lib.call(second, "auth.get_user_info").value("ok", false), true);
    }
};

QTEST_GUILESS_MAIN(TestDevServiceProtocol)
#include "tst_devservice_protocol.moc"
