// The library binding and the worker's protocol, without threads: the
// envelope, the reply checks, the release of every reply text, and how the
// library is found and bound.
#include "BridgeTestSupport.h"
#include "FakeServiceLibrary.h"

#include "bridge/BridgeClient.h"
#include "bridge/BridgeProtocol.h"
#include "bridge/BridgeWorker.h"
#include "bridge/ServiceLibrary.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace tavik;
using namespace tavik::bridge;
using tavik::test::FakeService;
using json = nlohmann::ordered_json;

// Calls the bridge's functions on the test thread against FakeService, a scripted library that
// records what it is asked. A typical test sets the fake up with a reply, a protocol version, a
// missing export or a null object, then makes a NativeService from fake.source() and runs a
// command through executeCommand or handleWorkerRequest. Afterwards it reads the recorded calls
// and the counts of released texts. The fake is one shared instance, so init resets it before each
// test and a script has to be set after that. The remaining tests feed plain helpers such as
// pickWorker and errorToMap with values and compare the results.
Q_DECLARE_METATYPE(std::optional<std::string>)

class BridgeProtocolTest : public QObject {
    Q_OBJECT
private:
    // The same object for all tests; whatever one of them sets would carry over without the reset
    // in init.
    FakeService &fake = FakeService::instance();

    // Goes through creation, so the fake's function for a new service is called. Tests that must
    // avoid that call attachNativeService instead.
    NativeService makeService()
    {
        return createNativeService(QStringLiteral("1.0.0"), fake.source());
    }

private slots:
    // Qt Test runs this before each test function and again before each data row, so every row
    // starts with clean counts.
    void init() { fake.reset(); }

    void envelopeIsCompactAndOrdered()
    {
        // "zeta" stands before "alpha" so that sorting the keys by name would be noticed.
        const json payload = json::parse(R"({"zeta":1,"alpha":"名字","nested":{"b":[1,2],"a":null}})");
        const std::string envelope =
            buildRequestEnvelope(makeRequestId(1700000000123, 7), QStringLiteral("catalog.search"), payload, 3);
        // The whole text is compared, which also rules out blanks between the members and escapes
        // in place of the Chinese characters.
        QCOMPARE(QString::fromStdString(envelope),
                 QStringLiteral(R"({"request_id":"tavik-catalog-1700000000123-7","command":"catalog.search",)"
                                R"("payload":{"zeta":1,"alpha":"名字","nested":{"b":[1,2],"a":null}},)"
                                R"("protocol_version":3})"));
        // It is valid JSON whose members keep that order.
        const json parsed = json::parse(envelope);
        // json is the ordered type here. The default nlohmann type would sort the keys and hide
        // the order that was sent.
        QStringList keys;
        for (const auto &[key, value] : parsed.items())
            keys << QString::fromStdString(key);
        QCOMPARE(keys, QStringList({"request_id", "command", "payload", "protocol_version"}));
    }

    void requestIdsCountPerWorkerAndVersionIsReadEachTime()
    {
        NativeService service = makeService();
        // The version changes from 4 to 9 between two commands on one service object, so a value
        // read once and kept would fail the second comparison.
        fake.setProtocolVersion(4);
        executeCommand(service, QStringLiteral("app.a"), json::object());
        fake.setProtocolVersion(9);
        executeCommand(service, QStringLiteral("catalog.b"), json::object());

        const auto calls = fake.calls();
        QCOMPARE(calls.size(), std::size_t(2));
        // Captures the time and the counter. The middle word is "catalog" for app.a as well: it is
        // a fixed part of the id and does not follow the command.
        const QRegularExpression form(QStringLiteral("^tavik-catalog-(\\d+)-(\\d+)$"));
        for (std::size_t i = 0; i < calls.size(); ++i) {
            const json envelope = json::parse(calls[i].request);
            const auto match = form.match(QString::fromStdString(envelope["request_id"].get<std::string>()));
            QVERIFY(match.hasMatch());
            // The counter starts at 1 for a new service object and rises with each command: 1 for
            // the first call, 2 for the second.
            QCOMPARE(match.captured(2).toInt(), int(i) + 1);
            // The bound makes sure the time is in milliseconds. A time in seconds has about ten
            // digits and would fall far below it.
            QVERIFY(match.captured(1).toLongLong() > 1'600'000'000'000);
        }
        QCOMPARE(json::parse(calls[0].request)["protocol_version"].get<int>(), 4);
        QCOMPARE(json::parse(calls[1].request)["protocol_version"].get<int>(), 9);
    }

    void replyChecks_data()
    {
        // A std::optional column needs the metatype declaration above; an empty optional stands
        // for a null pointer from the library.
        QTest::addColumn<std::optional<std::string>>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("dataOrMessage");
        QTest::addColumn<QString>("detail"); // "-" for none; "*" for any non-empty

        using R = std::optional<std::string>;
        // Here each row gives the complete reply text, where the other test program gives a step
        // for the library to turn into one.
        QTest::newRow("data") << R(R"({"ok":true,"data":{"x":[1,"二"]}})") << true << R"({"x":[1,"二"]})" << "-";
        QTest::newRow("no data") << R(R"({"ok":true})") << true << "null" << "-";
        QTest::newRow("null reply") << R() << false << "Rust bridge 返回空指针" << "-";
        QTest::newRow("not JSON") << R("<html>busy</html>") << false << "Rust bridge 请求失败" << "*";
        // 0xC3 opens a two-byte sequence, but 0x28 cannot continue one. The JSON around it is well
        // formed, so the encoding alone causes the refusal.
        QTest::newRow("invalid UTF-8") << R("{\"ok\":true,\"data\":\"\xC3\x28\"}") << false << "Rust bridge 请求失败"
                                       << "*";
        // The 100,000 brackets are all closed, so only the depth is wrong. The bridge stops at its
        // own limit of 512 levels and says so in fixed words, which is why this detail can be
        // compared exactly.
        QTest::newRow("nested without end") << R("{\"ok\":true,\"data\":" + std::string(100'000, '[') + std::string(100'000, ']') + "}") << false
                                            << "Rust bridge 请求失败" << "reply nests deeper than 512 levels";
        QTest::newRow("array") << R(R"([{"ok":true}])") << false << "Rust bridge 响应不是 JSON 对象" << "-";
        QTest::newRow("ok as text") << R(R"({"ok":"true","data":1})") << false << "Rust catalog 请求失败" << "-";
        QTest::newRow("ok as 1") << R(R"({"ok":1,"data":1})") << false << "Rust catalog 请求失败" << "-";
        // A missing "ok" is treated like one of the wrong type: the request fails with the default
        // message.
        QTest::newRow("ok missing") << R(R"({"data":1})") << false << "Rust catalog 请求失败" << "-";
        // Both texts from the service are trimmed: " 未登录 " becomes "未登录" and " token expired "
        // becomes "token expired".
        QTest::newRow("service error") << R(R"({"ok":false,"error":{"message":" 未登录 ","detail":" token expired "}})")
                                       << false << "未登录" << "token expired";
        QTest::newRow("blank message") << R(R"({"ok":false,"error":{"message":"  ","detail":" d1 "}})") << false
                                       << "Rust catalog 请求失败" << "d1";
        QTest::newRow("error as text") << R(R"({"ok":false,"error":"boom"})") << false << "Rust catalog 请求失败"
                                       << "-";
        // A message that is a number is still used, turned into the text "404".
        QTest::newRow("numeric message") << R(R"({"ok":false,"error":{"message":404}})") << false << "404" << "-";
    }

    void replyChecks()
    {
        QFETCH(std::optional<std::string>, reply);
        QFETCH(bool, ok);
        QFETCH(QString, dataOrMessage);
        QFETCH(QString, detail);

        // The lambda keeps its own copy of the row's reply, because the fake calls it later, from
        // inside handleWorkerRequest.
        fake.setReply([reply](const test::FakeCall &) { return reply; });
        NativeService service = makeService();
        const std::optional<WorkerReplyMessage> answer =
            handleWorkerRequest(service, WorkerRequestMessage{5, QStringLiteral("app.x"), json::object()});
        QVERIFY(answer);
        // The id must come back unchanged, as it is what ties a reply to its request.
        QCOMPARE(answer->id, 5);
        test::compareReply(*answer, ok, dataOrMessage, detail);
        if (QTest::currentTestFailed())
            return;
        // Every reply handed out came back exactly once; a null one never.
        QCOMPARE(fake.liveStrings(), 0);
        QCOMPARE(fake.badFrees(), 0);
        // A null reply has nothing to release, so the release function must not be called even
        // with a null pointer.
        QCOMPARE(fake.freeCalls(), reply ? 1 : 0);
    }

    void parseErrorsDoNotQuoteTheReply()
    {
        // The parser's own error text quotes the last piece it read, which here would be the
        // token. Passing that text on as the detail would carry reply content into messages.
        fake.setReply([](const test::FakeCall &) {
            // Cut off inside a string.
            return std::optional<std::string>("{\"ok\":true,\"data\":{\"token\":\"s3cr3t-t0ken");
        });
        NativeService service = makeService();
        const auto answer = handleWorkerRequest(service, WorkerRequestMessage{1, QStringLiteral("auth.x"), json::object()});
        // Requires a detail to be there, since the check below would mean nothing without one.
        QVERIFY(answer && !answer->ok && answer->failure.detail);
        QVERIFY2(!answer->failure.detail->contains(u"s3cr3t"), qPrintable(*answer->failure.detail));
    }

    void malformedRequestGetsNoReply()
    {
        NativeService service = makeService();
        // A payload has to be a JSON object. For an array or a plain text the result is empty, not
        // a failure reply, and the library is not asked.
        QVERIFY(!handleWorkerRequest(service, WorkerRequestMessage{1, QStringLiteral("app.x"), json::array()}));
        QVERIFY(!handleWorkerRequest(service, WorkerRequestMessage{2, QStringLiteral("app.x"), json("text")}));
        QVERIFY(fake.calls().empty());
    }

    void commentCommandsComeBackAsLists_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("list");
        // For video.danmaku the payload's type decides: "get" yields a list, while "send" below
        // leaves the data as plain JSON.
        QTest::newRow("internal get") << "video.danmaku" << R"({"type":"get","minute":1})" << true;
        QTest::newRow("external") << "danmaku.get_external_comments" << R"({"episodeId":5})" << true;
        QTest::newRow("internal send") << "video.danmaku" << R"({"type":"send"})" << false;
        QTest::newRow("other") << "danmaku.search_external" << R"({})" << false;
    }

    void commentCommandsComeBackAsLists()
    {
        QFETCH(QString, command);
        QFETCH(QString, payload);
        QFETCH(bool, list);
        // All rows receive this same reply, so a different result can only come from the command
        // and its payload.
        fake.setReply([](const test::FakeCall &) {
            return std::optional<std::string>(R"({"ok":true,"data":[{"cid":"c1","p":"1.5,1,255","m":"hi"}]})");
        });
        NativeService service = makeService();
        const auto answer =
            handleWorkerRequest(service, WorkerRequestMessage{1, command, json::parse(payload.toStdString())});
        QVERIFY(answer && answer->ok);
        QCOMPARE(std::holds_alternative<DanmakuCommentList>(answer->result), list);
    }

    void errorToMapForms()
    {
        // The generic parameter keeps each error's own type inside the exception_ptr, which
        // errorToMap depends on to tell an AppError from other exceptions.
        const auto map = [](auto error) { return errorToMap(std::make_exception_ptr(error)); };
        QCOMPARE(map(AppError(QStringLiteral("m"), QStringLiteral("  d  "))),
                 (WorkerFailure{QStringLiteral("m"), QStringLiteral("d")}));
        // An AppError's message is kept as it is, blanks included, while its detail is trimmed and
        // dropped when nothing remains.
        QCOMPARE(map(AppError(QStringLiteral(" m "), QStringLiteral("   "))), (WorkerFailure{QStringLiteral(" m "), {}}));
        // Any other exception gets the default message, and its own text moves into the detail,
        // trimmed.
        QCOMPARE(map(std::runtime_error(" disk on fire ")),
                 (WorkerFailure{QStringLiteral("Rust bridge 请求失败"), QStringLiteral("disk on fire")}));
        QCOMPARE(map(std::runtime_error("  ")), (WorkerFailure{QStringLiteral("Rust bridge 请求失败"), {}}));
    }

    void replyToErrorAlwaysNamesTheCommand_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detail"); // "-" for none
        QTest::addColumn<QString>("text");
        // The order is message, command, detail, joined by ": ". A missing or blank detail drops
        // the last part only.
        QTest::newRow("both") << "未登录" << " expired " << "未登录: auth.x: expired";
        QTest::newRow("no detail") << "未登录" << "-" << "未登录: auth.x";
        QTest::newRow("blank detail") << "未登录" << "  " << "未登录: auth.x";
        // A blank message is replaced by the default one, so the text never starts with an empty
        // part.
        QTest::newRow("blank message") << "  " << "d" << "Rust bridge 请求失败: auth.x: d";
    }

    void replyToErrorAlwaysNamesTheCommand()
    {
        QFETCH(QString, message);
        QFETCH(QString, detail);
        QFETCH(QString, text);
        // "-" becomes no detail at all, which is a different input from the row whose detail is
        // two blanks.
        const WorkerFailure failure{message, detail == u"-" ? std::nullopt : std::optional<QString>(detail)};
        QCOMPARE(replyToError(failure, QStringLiteral("auth.x")).toString(), text);
    }

    void pickWorkerRoutes_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("workers");
        QTest::addColumn<int>("index");
        QTest::newRow("play") << "video.play" << 3 << 1;
        QTest::newRow("outside search") << "danmaku.search_external" << 3 << 2;
        QTest::newRow("outside comments") << "danmaku.get_external_comments" << 3 << 2;
        QTest::newRow("service comments") << "video.danmaku" << 3 << 0;
        QTest::newRow("channels") << "catalog.get_channels" << 3 << 0;
        // The dot belongs to the prefix: "danmakux.y" does not start with "danmaku." and goes to
        // worker 0.
        QTest::newRow("prefix only") << "danmakux.y" << 3 << 0;
        QTest::newRow("play of two") << "video.play" << 2 << 1;
        // With two workers there is no index 2, so these commands fall back to 0 while playback
        // keeps worker 1. With a single worker everything runs on 0.
        QTest::newRow("danmaku of two") << "danmaku.x" << 2 << 0;
        QTest::newRow("play of one") << "video.play" << 1 << 0;
    }

    void pickWorkerRoutes()
    {
        QFETCH(QString, command);
        QFETCH(int, workers);
        QFETCH(int, index);
        QCOMPARE(pickWorker(command, workers), index);
    }

    void versionTexts_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("sent");
        QTest::newRow("plain") << "1.2.3" << "1.2.3";
        QTest::newRow("blanks around") << "  1.2.3 \t" << "1.2.3";
        // Tabs and line breaks count as blanks. When trimming leaves nothing, "0.0.0" is sent, so
        // the library does not receive an empty version.
        QTest::newRow("only blanks") << " \n " << "0.0.0";
        QTest::newRow("empty") << "" << "0.0.0";
    }

    void versionTexts()
    {
        QFETCH(QString, given);
        QFETCH(QString, sent);
        QCOMPARE(versionTextOrDefault(given), sent);
        // The service object is dropped at once; only the version and client name that the fake
        // noted during creation matter here.
        createNativeService(given, fake.source());
        QCOMPARE(QString::fromStdString(fake.lastVersion()), sent);
        QCOMPARE(fake.lastClientName(), std::string("tavik-ostrel"));
    }

    void libraryIsLookedForBesideTheExecutableOnly()
    {
        // A library in the current folder does not count.
        QTemporaryDir empty;
        const QString before = QDir::currentPath();
        // Moves into the fake's own folder, so a lookup relative to the current folder would have
        // something to find there.
        QDir::setCurrent(QFileInfo(fake.source().directory).absoluteFilePath());
        try {
            createNativeService(QStringLiteral("1"), ServiceLibrarySource{empty.path(), fake.loader()});
            // The current folder belongs to the whole process. It is put back on both paths before
            // any check, because a failing check returns from the test right there.
            QDir::setCurrent(before);
            QFAIL("created without a library");
        } catch (const AppError &error) {
            QDir::setCurrent(before);
            QCOMPARE(error.message(), QStringLiteral("未找到 libostrel_bridge.so"));
            QCOMPARE(error.detail(), std::optional<QString>(empty.path() + QStringLiteral("/libostrel_bridge.so")));
        }
        // The search failed before the loader was asked for anything.
        QVERIFY(fake.loadedPaths().isEmpty());

        // Without a folder given, the executable's own folder is the one.
        const QString besideUs = QCoreApplication::applicationDirPath() + QStringLiteral("/libostrel_bridge.so");
        // Whether the library lies beside this program depends on the build, so both cases are
        // covered: found at exactly that path, or an error whose detail names it.
        if (QFileInfo::exists(besideUs)) {
            QCOMPARE(locateServiceLibrary(), besideUs);
        } else {
            try {
                locateServiceLibrary();
                QFAIL("found a library that is not there");
            } catch (const AppError &error) {
                QCOMPARE(error.detail(), std::optional<QString>(besideUs));
            }
        }
    }

    void nullServiceObjectFails()
    {
        fake.setNewReturnsNull(true);
        try {
            createNativeService(QStringLiteral("1"), fake.source());
            QFAIL("no error");
        } catch (const AppError &error) {
            // toString gives the bare message, so this error has no detail.
            QCOMPARE(error.toString(), QStringLiteral("初始化 Rust catalog bridge 失败"));
        }
    }

    void attachingDoesNotCallTheLibrary()
    {
        // 0x1234 is no real object. Attaching may store the address but must not look behind it.
        NativeService service = attachNativeService(0x1234, fake.source());
        QCOMPARE(service.handleAddress(), 0x1234);
        // The counter starts afresh with every attachment and is not carried by the service
        // object, so the first command after attaching gets number 1.
        QCOMPARE(service.requestCounter, 0);
        QCOMPARE(fake.newCalls(), 0);
        // The library itself is still loaded, just once; what attaching skips is the call that
        // makes a new object.
        QCOMPARE(fake.loadedPaths().size(), 1);
        try {
            // Zero is the null address, so it is refused at once and not kept for a later command
            // to trip over.
            attachNativeService(0, fake.source());
            QFAIL("attached to 0");
        } catch (const AppError &error) {
            QCOMPARE(error.toString(), QStringLiteral("附着 Rust catalog bridge 失败"));
        }
    }

    void missingExportsFailAtFirstUse()
    {
        fake.setMissingExport("tavik_service_new");
        // Creation is the first use of tavik_service_new, so the missing export surfaces here and
        // the error text carries its name.
        try {
            createNativeService(QStringLiteral("1"), fake.source());
            QFAIL("created without tavik_service_new");
        } catch (const std::runtime_error &error) {
            QVERIFY(QString::fromUtf8(error.what()).contains(u"tavik_service_new"));
        }
        // Attaching needs no export; the first command then names what is missing,
        // and with no way to hand a reply back the library is not called at all.
        fake.reset();
        // The reset brings tavik_service_new back, so that from here on just the release function
        // is missing.
        fake.setMissingExport("tavik_string_free");
        // Uses the address of the fake's real object, not an invented number, because a command is
        // about to be run on this service.
        NativeService service =
            attachNativeService(reinterpret_cast<std::intptr_t>(&fake.serviceObject), fake.source());
        // The missing export ends up in a failure reply and not in an exception, so a worker could
        // pass it on like any other error.
        const auto answer = handleWorkerRequest(service, WorkerRequestMessage{1, QStringLiteral("app.x"), json::object()});
        QVERIFY(answer && !answer->ok);
        QCOMPARE(answer->failure.message, QStringLiteral("Rust bridge 请求失败"));
        QVERIFY(answer->failure.detail && answer->failure.detail->contains(u"tavik_string_free"));
        QVERIFY(fake.calls().empty());
        QCOMPARE(fake.liveStrings(), 0);
    }

    void versionOfTheProgram()
    {
        const QString version = serviceClientVersion();
        QVERIFY(!version.isEmpty());
        QVERIFY(!version.contains(u'+'));
        // Together with the check for emptiness this means versionTextOrDefault would pass the
        // version on unchanged.
        QCOMPARE(version, version.trimmed());
    }
};

// Creates a QCoreApplication without a GUI. The test that looks beside the executable needs it for
// applicationDirPath.
QTEST_GUILESS_MAIN(BridgeProtocolTest)
#include "tst_bridge_protocol.moc"
