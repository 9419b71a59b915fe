// The bridge against the stand-in service library built beside the program:
// the reply checks with every reply text released, routing seen from the
// service's side, timeouts, pool restarts on the kept service object, and a
// thousand requests at once.
#include "BridgeTestSupport.h"
#include "FakeClock.h"
#include "StandInJournal.h"

#include "bridge/BridgeProtocol.h"
#include "bridge/ServiceLibrary.h"
#include "platform/DynamicLibrary.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tavik;
using namespace tavik::bridge;
using namespace tavik::test;
using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// Drives the bridge at two levels. The table test and the envelope test call handleWorkerRequest
// straight on the test thread, while the others send requests through the BridgeClient in m_client
// and its worker threads. Scenario and journal paths reach the library through environment
// variables, so they have to be set before the client or service object that should use them. The
// library's counters run on for the whole process, so a test compares them with an earlier reading
// or with zero once everything has been handed back. cleanup ends each test by taking the client
// down and checking that neither threads nor reply texts remain.
class BridgeDevServiceTest : public QObject {
    Q_OBJECT
private:
    // Folder holding the service library, set once in initTestCase. makeClient falls back to it
    // when no directory is given.
    QString m_binDir;
    QTemporaryDir m_work;
    // Shared by scenarios and journals, so no file name is used twice in a run: the journal from
    // initTestCase takes 1 and the next file of either kind takes 2.
    int m_files = 0;
    std::shared_ptr<platform::DynamicLibrary> m_library; // for the test-only counters
    // At most one client lives at a time: makeClient replaces it and cleanup destroys it.
    std::unique_ptr<BridgeClient> m_client;

    // The next service object made reads these.
    void useScenario(const json &commands)
    {
        const QString path = m_work.filePath(QStringLiteral("scenario-%1.json").arg(++m_files));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file maps each command to its list of steps, for example
        // {"commands":{"catalog.get_channels":[{"null_reply":true}]}}.
        file.write(QByteArray::fromStdString(json{{"commands", commands}}.dump()));
        // The text may still sit in the QFile's buffer here. It is on disk once file is destroyed
        // at the return, which comes before the caller can make a service object.
        qputenv("TAVIK_DEVSERVICE_SCENARIO", path.toUtf8());
    }
    QString useFreshJournal()
    {
        const QString path = m_work.filePath(QStringLiteral("journal-%1.jsonl").arg(++m_files));
        qputenv("TAVIK_DEVSERVICE_JOURNAL", path.toUtf8());
        return path;
    }

    // Looks up an exported function by name and calls it at once. The cast fixes its signature as
    // no arguments and a 64-bit result, so only exports of that form may be named here.
    std::int64_t counter(const char *name)
    {
        return reinterpret_cast<std::int64_t (*)()>(m_library->resolve(name))();
    }
    std::int64_t liveStrings() { return counter("tavik_devservice_live_strings"); }
    std::int64_t servicesCreated() { return counter("tavik_devservice_services_created"); }

    // The returned reference is good until the next makeClient or the cleanup after the test.
    BridgeClient &makeClient(const QString &directory = {})
    {
        BridgeOptions options;
        options.library.directory = directory.isEmpty() ? m_binDir : directory;
        m_client = std::make_unique<BridgeClient>(options);
        return *m_client;
    }
    // Sends one request and waits for it to settle, so callers can read the outcome right away.
    // Tests that must act while a request is still open call launch and settle themselves. A
    // client has to exist first.
    std::shared_ptr<RequestOutcome> request(const QString &command, json payload = json::object())
    {
        auto outcome = launch(*m_client, command, std::move(payload));
        settle(outcome);
        return outcome;
    }

private slots:
    void initTestCase()
    {
        m_binDir = QStringLiteral(TAVIK_BUILD_BIN_DIR);
        const QString path = locateServiceLibrary(m_binDir);
        m_library = platform::DynamicLibrary::load(path);
        // A scenario inherited from the calling shell would otherwise steer the tests that set
        // none themselves.
        qunsetenv("TAVIK_DEVSERVICE_SCENARIO");
        useFreshJournal();
    }

    void cleanup()
    {
        // The client goes first because its workers may still hold reply texts. The thread check
        // and the count of live texts only mean something once it is gone.
        m_client.reset();
        QVERIFY(noWorkerThreadsLeft());
        QCOMPARE(liveStrings(), 0);
        qunsetenv("TAVIK_DEVSERVICE_SCENARIO");
    }

    // Each row is one step the library plays for a single request, with the reply the bridge
    // should make of it.
    void replyTable_data()
    {
        QTest::addColumn<QString>("step"); // one scenario step
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("dataOrMessage");
        QTest::addColumn<QString>("detail"); // "-" none, "*" any

        QTest::newRow("data") << R"({"data":{"a":"值"}})" << true << R"({"a":"值"})" << "-";
        QTest::newRow("null reply") << R"({"null_reply":true})" << false << "Rust bridge 返回空指针" << "-";
        // The detail comes from the parser, whose wording is not pinned down here, hence "*".
        QTest::newRow("not JSON") << R"({"raw":"Internal Server Error"})" << false << "Rust bridge 请求失败" << "*";
        QTest::newRow("invalid UTF-8") << R"({"raw_hex":"7b226f6b223a747275652c2264617461223a22c328227d"})" << false
                                       << "Rust bridge 请求失败" << "*";
        // This text parses, so it gets its own message and no detail, unlike the rows that fail in
        // the parser.
        QTest::newRow("array") << R"({"reply":[{"ok":true}]})" << false << "Rust bridge 响应不是 JSON 对象" << "-";
        // Only a JSON true counts as success. The text "true" and the number 1 are both failures
        // even though data is present.
        QTest::newRow("ok as text") << R"({"reply":{"ok":"true","data":1}})" << false << "Rust catalog 请求失败" << "-";
        QTest::newRow("ok as 1") << R"({"reply":{"ok":1,"data":1}})" << false << "Rust catalog 请求失败" << "-";
        // Missing data is no error: the request succeeds with null.
        QTest::newRow("no data") << R"({"reply":{"ok":true}})" << true << "null" << "-";
        // A message of blanks gives way to the default one, while the detail is still used after
        // trimming: "  upstream 502  " becomes "upstream 502".
        QTest::newRow("blank message") << R"({"error":{"message":" ","detail":"  upstream 502  "}})" << false
                                       << "Rust catalog 请求失败" << "upstream 502";
        // An error that is not an object yields neither message nor detail, so the text "denied"
        // does not show up.
        QTest::newRow("error as text") << R"({"reply":{"ok":false,"error":"denied"}})" << false
                                       << "Rust catalog 请求失败" << "-";
        QTest::newRow("library throws") << R"({"throw":"kaput"})" << false << "Rust bridge 请求失败" << "kaput";
    }

    void replyTable()
    {
        QFETCH(QString, step);
        QFETCH(bool, ok);
        QFETCH(QString, dataOrMessage);
        QFETCH(QString, detail);
        useScenario(json{{"catalog.get_channels", json::array({json::parse(step.toStdString())})}});
        // The second member, the loader, stays empty here; the protocol tests pass a fake one in
        // its place.
        NativeService service = createNativeService(QStringLiteral("1.0.0"), {m_binDir, {}});

        const auto reply = handleWorkerRequest(service, {1, QStringLiteral("catalog.get_channels"), json::object()});
        QVERIFY(reply);
        compareReply(*reply, ok, dataOrMessage, detail);
        // A failed check inside compareReply leaves only that helper, so this function has to ask
        // whether it should stop.
        if (QTest::currentTestFailed())
            return;
        // The two counts belong together: one finds texts that were not given back, the other
        // covers wrong releases. Both must hold on the failing rows too, where the reply is
        // refused after the library handed it out.
        QCOMPARE(liveStrings(), 0);
        QCOMPARE(counter("tavik_devservice_bad_frees"), 0);
    }

    void envelopesPassTheStrictChecks()
    {
        NativeService service = createNativeService(QStringLiteral("1.0.0"), {m_binDir, {}});
        // Three requests on one service object, so that envelopes after the first, with a higher
        // request counter, are accepted as well.
        for (int i = 0; i < 3; ++i) {
            const auto reply = handleWorkerRequest(
                service, {i, QStringLiteral("catalog.search_video"), json{{"key", "魔法 少女"}, {"page", "1"}, {"limit", "20"}}});
            QVERIFY(reply);
            QVERIFY2(reply->ok, qPrintable(reply->failure.message + u' ' + reply->failure.detail.value_or(QString())));
        }
    }

    void routingSeenByTheService()
    {
        // A new file keeps the lines of earlier tests out of the thread map built below.
        const QString journal = useFreshJournal();
        const QStringList commands = {"video.play", "danmaku.search_external", "video.danmaku", "catalog.get_channels"};
        json steps = json::object();
        for (const QString &command : commands)
            steps[command.toStdString()] = json::array({json{{"data", json::object()}}});
        useScenario(steps);
        makeClient();
        for (const QString &command : commands)
            QVERIFY(!request(command)->error);

        std::map<std::string, std::string> threads;
        for (const json &line : readStandInJournal<json>(journal)) {
            // Journal lines without a command are passed over. If a command were missing
            // altogether, threads[...] below would give an empty string and the comparison would
            // fail.
            if (line.contains("command"))
                threads[line["command"].get<std::string>()] = line["thread"].get<std::string>();
        }
        // With three workers, playback goes to 1, commands starting with "danmaku." to 2 and the
        // rest to 0. video.danmaku stays on 0 because the word is not at its start.
        QCOMPARE(threads["video.play"], std::string("tavik-rust-bridge-worker-1"));
        QCOMPARE(threads["danmaku.search_external"], std::string("tavik-rust-bridge-worker-2"));
        QCOMPARE(threads["video.danmaku"], std::string("tavik-rust-bridge-worker-0"));
        QCOMPARE(threads["catalog.get_channels"], std::string("tavik-rust-bridge-worker-0"));
    }

    void slowReplyTimesOutAndIsDroppedLater()
    {
        // Two clocks are at work: the library's 300 ms delay and the qWait calls run in real time,
        // while the 25 s limit is reached by moving the virtual time.
        VirtualTime time;
        useScenario(json{{"catalog.get_channels", json::array({json{{"delay_ms", 300}, {"data", 1}}})}});
        makeClient();
        QVERIFY(!request(QStringLiteral("app.get_host_config"))->error); // pool up
        auto slow = launch(*m_client, QStringLiteral("catalog.get_channels"));
        // Long enough for a worker to take the request, yet well short of the 300 ms after which
        // the reply would come.
        QTest::qWait(50);
        time.advance(25'000ms);
        QVERIFY(settle(slow));
        QCOMPARE(slow->error, std::optional<AppError>(AppError(QStringLiteral("Rust bridge 请求超时"),
                                                               QStringLiteral("catalog.get_channels 超过 25s 未响应"))));
        QTest::qWait(400); // the late reply arrives and goes nowhere
        // The waits add up to at least 450 ms, so the 300 ms reply has had time to arrive. It must
        // neither bring the request back nor leave an entry behind.
        QCOMPARE(m_client->pendingCount(), 0);
        QVERIFY(!request(QStringLiteral("catalog.get_channels"))->error);
    }

    void restartsAttachToTheKeptServiceObject()
    {
        // Earlier tests in this process have created objects too, so only the difference counts.
        const std::int64_t createdBefore = servicesCreated();
        // The 300 ms delays keep both requests open past the 50 ms waits, so they are still
        // unanswered when a worker is brought down.
        useScenario(json{{"video.play", json::array({json{{"delay_ms", 300}, {"data", 1}}})},
                         {"danmaku.search_external", json::array({json{{"delay_ms", 300}, {"data", 2}}})}});
        makeClient();
        QVERIFY(!request(QStringLiteral("catalog.get_channels"))->error);
        const auto handle = m_client->serviceHandle();
        QVERIFY(handle);

        // A worker exits: every open request fails.
        auto play = launch(*m_client, QStringLiteral("video.play"));
        QTest::qWait(50);
        // Worker 0 quits while video.play is running on worker 1, which shows that the loss of one
        // worker fails the requests held by the others.
        QVERIFY(m_client->quitWorkerForTesting(0));
        QVERIFY(settle(play));
        QCOMPARE(play->error, std::optional<AppError>(AppError(QStringLiteral("Rust bridge worker 已退出"))));
        QVERIFY(noWorkerThreadsLeft());

        // A worker fails: the same, with what escaped it.
        QVERIFY(!request(QStringLiteral("catalog.get_channels"))->error);
        auto outside = launch(*m_client, QStringLiteral("danmaku.search_external"));
        QTest::qWait(50);
        QVERIFY(m_client->failWorkerForTesting(0, QStringLiteral("disk on fire")));
        QVERIFY(settle(outside));
        QVERIFY(outside->error);
        QCOMPARE(outside->error->message(), QStringLiteral("Rust bridge worker 异常"));
        // Only the start is compared, since more text follows the thrown message inside the
        // bracket.
        QVERIFY(outside->error->detail().value_or(QString()).startsWith(u"[disk on fire, "));
        QVERIFY(noWorkerThreadsLeft());

        // Every new pool used the one object the first pool created.
        QVERIFY(!request(QStringLiteral("catalog.get_channels"))->error);
        QCOMPARE(m_client->serviceHandle(), handle);
        // Three pools have run by now: the first, one after the exit and one after the failure.
        // The count still rose by just one.
        QCOMPARE(servicesCreated(), createdBefore + 1);
    }

    void missingLibrary()
    {
        QTemporaryDir empty;
        // Making the client does not report the missing library. The error arrives with the first
        // request, as the worker's start-up failure wrapped around the locating error and the full
        // path.
        makeClient(empty.path());
        QCOMPARE(request(QStringLiteral("catalog.get_channels"))->error,
                 std::optional<AppError>(AppError(QStringLiteral("Rust bridge worker 初始化失败"),
                                                  QStringLiteral("初始化 Rust bridge 失败: 未找到 libostrel_bridge.so: ")
                                                      + empty.path() + QStringLiteral("/libostrel_bridge.so"))));
    }

    void commentCommandsArriveAsLists()
    {
        // The first field of p is the time in seconds and the last the colour. c1 at 12.5 s is
        // listed before c2 at 3 s on purpose, so that the sorting shows.
        const json comments = json::array({json{{"cid", "c1"}, {"p", "12.5,5,16711680"}, {"m", "好耶"}},
                                           json{{"cid", "c2"}, {"p", "3,1,255"}, {"m", "前排"}}});
        // The two commands deliver the same comments in different shapes: a bare array for the
        // internal one, an object with "items" for the external one. Both must end up as the same
        // kind of list.
        useScenario(json{{"video.danmaku", json::array({json{{"data", comments}}})},
                         {"danmaku.get_external_comments", json::array({json{{"data", json{{"items", comments}}}}})}});
        makeClient();
        const auto internal = request(QStringLiteral("video.danmaku"), json{{"type", "get"}, {"minute", 0}});
        QVERIFY(internal->reply && std::holds_alternative<DanmakuCommentList>(*internal->reply));
        const auto &list = std::get<DanmakuCommentList>(*internal->reply);
        QCOMPARE(list.size(), std::size_t(2));
        QCOMPARE(list[0].id, QStringLiteral("c2")); // sorted by time
        // A key joins source, id, time in milliseconds and text, so 12.5 s turns into 12500. The
        // same comment from the other source differs in its first part only.
        QCOMPARE(list[1].key(), QStringLiteral("internal|c1|12500|好耶"));
        const auto external = request(QStringLiteral("danmaku.get_external_comments"), json{{"episodeId", 1}});
        QVERIFY(external->reply && std::holds_alternative<DanmakuCommentList>(*external->reply));
        const auto &outside = std::get<DanmakuCommentList>(*external->reply);
        QCOMPARE(outside.size(), std::size_t(2));
        QCOMPARE(outside[0].text, QStringLiteral("前排"));
        QCOMPARE(outside[1].key(), QStringLiteral("external|c1|12500|好耶"));
        // 16711680 in the third field of p is 0xFF0000.
        QCOMPARE(outside[1].color, 0xFF0000);
    }

    void aThousandAtOnce()
    {
        makeClient();
        const QStringList commands = {"catalog.get_channels", "app.get_host_config", "danmaku.search_external",
                                      "app.get_affiche"};
        std::vector<std::shared_ptr<RequestOutcome>> outcomes;
        for (int i = 0; i < 1000; ++i) {
            // Each of the four commands is sent 250 times. The external search runs on worker 2
            // and the other three share worker 0, so replies of different workers interleave.
            const QString &command = commands[i % commands.size()];
            json payload = command.startsWith(u"danmaku.") ? json{{"keyword", "进击"}} : json::object();
            outcomes.push_back(launch(*m_client, command, payload));
        }
        // qWaitFor keeps the event loop running, which the replies need in order to be delivered.
        // It gives up after 60 s.
        QVERIFY(QTest::qWaitFor([&] {
            return std::all_of(outcomes.begin(), outcomes.end(), [](const auto &o) { return o->done; });
        }, 60000));
        for (const auto &outcome : outcomes)
            QVERIFY2(!outcome->error, qPrintable(outcome->error->toString()));
        QCOMPARE(m_client->pendingCount(), 0);
        // A new client numbers from 1 and uses one id for each request, so the last one equals the
        // number sent.
        QCOMPARE(m_client->lastRequestId(), 1000);
    }
};

QTEST_GUILESS_MAIN(BridgeDevServiceTest)
#include "tst_bridge_devservice.moc"
