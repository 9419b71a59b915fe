// The bridge client and its worker threads over a scripted library: pool
// start and restart, routing, numbering, timeouts and every failure path.
#include "AwaitTask.h"
#include "BridgeTestSupport.h"
#include "FakeClock.h"
#include "FakeServiceLibrary.h"

#include <QFile>
#include <QTemporaryDir>

using namespace tavik;
using namespace tavik::test;
using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// Each test builds its own client over the shared fake and drives it through real worker threads.
// Gates fix the moment at which a call is inside the service, which makes the races here
// repeatable. Qt Test runs `init` and `cleanup` around each test function, so scripted behaviour
// does not carry over.
class BridgeClientTest : public QObject {
    Q_OBJECT
private:
    FakeService &fake = FakeService::instance();
    std::unique_ptr<BridgeClient> client;

    BridgeClient &makeClient(bridge::ServiceLibrarySource source)
    {
        BridgeOptions options;
        options.library = std::move(source);
        // The blanks are deliberate input: the first test expects the service to receive "2.5.0"
        // without them.
        options.version = [] { return QStringLiteral(" 2.5.0 "); };
        client = std::make_unique<BridgeClient>(options);
        return *client;
    }
    BridgeClient &makeClient() { return makeClient(fake.source()); }

    // Runs one request to completion.
    std::shared_ptr<RequestOutcome> request(const QString &command, json payload = json::object())
    {
        auto outcome = launch(*client, command, std::move(payload));
        settle(outcome);
        return outcome;
    }

    static QString threadOfLastCall(const std::string &command)
    {
        const auto calls = FakeService::instance().calls();
        // Walks from the newest call back, so an earlier call of the same command, perhaps from an
        // older pool, does not count. A command that was never called gives an empty name.
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->command == command)
                return QString::fromStdString(it->thread);
        }
        return {};
    }

private slots:
    void init() { fake.reset(); }

    void cleanup()
    {
        // The client goes first, while gates may still be closed, so destroying it must not wait
        // for a worker held inside a call. Opening the gates afterwards lets such a thread return
        // and end.
        client.reset();
        fake.openGates();
        // Every worker thread ends, also those that were inside a call.
        QVERIFY(noWorkerThreadsLeft());
        // Checked after the threads have ended, since a late reply is handed out and freed on its
        // way out. Zero means that replies nobody waited for were freed as well.
        QCOMPARE(fake.liveStrings(), 0);
    }

    void requestsBeforeThePoolShareOneStart()
    {
        makeClient();
        // Holds the creation of the service object, which keeps the pool in its starting state
        // while the requests pile up.
        fake.closeGate("<new>");
        auto first = launch(*client, QStringLiteral("app.a"));
        auto second = launch(*client, QStringLiteral("app.b"));
        QVERIFY(fake.waitForHeld(1));
        auto third = launch(*client, QStringLiteral("app.c")); // while the pool starts
        QVERIFY(!first->done && !second->done && !third->done);
        fake.openGates();
        for (const auto &outcome : {first, second, third}) {
            QVERIFY(settle(outcome));
            QVERIFY2(!outcome->error, qPrintable(outcome->error ? outcome->error->toString() : QString()));
        }
        // Three workers, yet one service object: the library is loaded per worker, the object is
        // created once and shared.
        QCOMPARE(fake.newCalls(), 1);
        QCOMPARE(fake.lastVersion(), std::string("2.5.0"));
        QCOMPARE(fake.loadedPaths().size(), 3); // one load per worker
        // Numbers start at 1 for a new client, so three requests end at 3.
        QCOMPARE(client->lastRequestId(), 3);
        QCOMPARE(client->pendingCount(), 0);
        QVERIFY(client->isPoolRunning());
        QCOMPARE(client->serviceHandle(), reinterpret_cast<std::intptr_t>(&fake.serviceObject));
    }

    void routing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("thread");
        QTest::newRow("play") << "video.play" << "bridge-worker-1";
        QTest::newRow("outside search") << "danmaku.search_external" << "bridge-worker-2";
        // Here "danmaku" stands after the dot and does not lead to worker 2, unlike the row above.
        QTest::newRow("service comments") << "video.danmaku" << "bridge-worker-0";
        QTest::newRow("channels") << "catalog.get_channels" << "bridge-worker-0";
    }

    void routing()
    {
        QFETCH(QString, command);
        QFETCH(QString, thread);
        makeClient();
        QVERIFY(!request(command)->error);
        QCOMPARE(threadOfLastCall(command.toStdString()), thread);
    }

    void repliesCarryDataAndFailures()
    {
        makeClient();
        fake.setReply([](const FakeCall &call) -> std::optional<std::string> {
            // Blanks around both texts are part of the check: the message comes back trimmed, and
            // the detail trimmed with the command in front, "auth.get_user_info: expired".
            if (call.command == "auth.get_user_info")
                return R"({"ok":false,"error":{"message":" 未登录 ","detail":" expired "}})";
            if (call.command == "app.empty")
                return R"({"ok":true})";
            // No text makes the fake return a null pointer, which must end as an error naming the
            // command and not as an empty reply.
            if (call.command == "app.null")
                return std::nullopt;
            return R"({"ok":true,"data":{"v":[1,"二"]}})";
        });
        QCOMPARE(QString::fromStdString(request(QStringLiteral("app.x"))->json().dump()), QStringLiteral(R"({"v":[1,"二"]})"));
        auto empty = request(QStringLiteral("app.empty"));
        // A success without data is JSON null. `json()` also gives null when there is no reply, so
        // the error is checked with it.
        QVERIFY(!empty->error && empty->json().is_null());
        QCOMPARE(request(QStringLiteral("auth.get_user_info"))->error,
                 std::optional<AppError>(AppError(QStringLiteral("未登录"), QStringLiteral("auth.get_user_info: expired"))));
        QCOMPARE(request(QStringLiteral("app.null"))->error,
                 std::optional<AppError>(AppError(QStringLiteral("Rust bridge 返回空指针"), QStringLiteral("app.null"))));
    }

    void timeoutsNameTheirSeconds()
    {
        VirtualTime time;
        makeClient();
        // Brings the pool up first, so that the time advanced below counts against the requests
        // and not against the start of the workers, which has a limit of its own.
        QVERIFY(!request(QStringLiteral("app.warm"))->error);
        fake.closeGate("video.play");
        fake.closeGate("catalog.slow");
        auto play = launch(*client, QStringLiteral("video.play"));
        auto slow = launch(*client, QStringLiteral("catalog.slow"));
        QVERIFY(fake.waitForHeld(2));

        // One millisecond short of the 25 s limit. The short real wait lets the event loop deliver
        // a timeout that fired too early.
        time.advance(24'999ms);
        QTest::qWait(20);
        QVERIFY(!play->done && !slow->done);
        time.advance(1ms);
        QVERIFY(settle(slow));
        QCOMPARE(slow->error, std::optional<AppError>(AppError(QStringLiteral("Rust bridge 请求超时"),
                                                               QStringLiteral("catalog.slow 超过 25s 未响应"))));
        QVERIFY(!play->done);
        // 25,000 ms have passed already, so 7,000 more reach the 32 s that `video.play` is
        // allowed.
        time.advance(7'000ms);
        QVERIFY(settle(play));
        QCOMPARE(play->error, std::optional<AppError>(AppError(QStringLiteral("Rust bridge 请求超时"),
                                                               QStringLiteral("video.play 超过 32s 未响应"))));

        // The late replies are dropped; the pool goes on serving.
        fake.openGates();
        // The warm-up and the two held calls: a request that timed out is not sent again.
        QTRY_COMPARE(fake.calls().size(), std::size_t(3));
        QTest::qWait(20);
        QCOMPARE(client->pendingCount(), 0);
        // Goes to the worker that was stuck in the timed-out call, which shows that it is serving
        // again.
        QVERIFY(!request(QStringLiteral("video.play"))->error);
    }

    // A read whose caller gives up while it waits behind another request of
    // its worker never reaches the service and settles at once; a command
    // that changes something is sent whatever its token says.
    void givenUpRequestsLeaveTheQueue_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("dropped");
        QTest::newRow("channel list") << "catalog.get_video_list" << true;
        QTest::newRow("banners") << "catalog.get_banners" << true;
        QTest::newRow("play sources") << "video.play" << true;
        QTest::newRow("outside search") << "danmaku.search_external" << true;
        QTest::newRow("favourite") << "video.collect" << false;
        QTest::newRow("comment") << "video.comment" << false;
        QTest::newRow("report") << "video.report" << false;
        QTest::newRow("history") << "catalog.put_remote_history" << false;
        QTest::newRow("payment") << "user.order_create" << false;
        QTest::newRow("login") << "auth.login_password" << false;
        QTest::newRow("logout") << "auth.logout" << false;
    }
    void givenUpRequestsLeaveTheQueue()
    {
        QFETCH(QString, command);
        QFETCH(bool, dropped);
        makeClient();
        QVERIFY(!request(QStringLiteral("app.warm"))->error);
        // The worker of `command` is busy with another call.
        const QString busy = command == u"video.play" ? QStringLiteral("video.play")
            : command.startsWith(u"danmaku.")         ? QStringLiteral("danmaku.get_external_episodes")
                                                      : QStringLiteral("app.busy");
        // `busy` runs on the same worker as `command`, which is what makes the later requests
        // queue: `video.collect` waits behind `app.busy` on worker 0. For `video.play` the two are
        // the same command, which the count at the end allows for.
        fake.closeGate(busy.toStdString());
        auto first = launch(*client, busy);
        QVERIFY(fake.waitForHeld(1));
        RequestCanceller caller;
        auto queued = launch(*client, command, nlohmann::ordered_json::object(), caller.token());
        auto kept = launch(*client, command, nlohmann::ordered_json::object()); // nobody gives this one up
        QTest::qWait(20);
        QVERIFY(!queued->done);
        caller.cancel();
        if (dropped) {
            // Settled while the worker is still busy.
            QVERIFY(settle(queued));
            QVERIFY(queued->dropped && !queued->error && !queued->reply);
            // Giving up one request leaves its neighbours alone, both the one being served and the
            // identical one behind it.
            QVERIFY(!first->done && !kept->done);
        }
        fake.openGates();
        for (const auto &outcome : {first, kept})
            QVERIFY(settle(outcome) && !outcome->error && !outcome->dropped);
        // A dropped request has settled above already; one that changes something settles here,
        // with its normal reply.
        QVERIFY(settle(queued));
        QCOMPARE(queued->dropped, dropped);
        int sent = 0;
        for (const FakeCall &call : fake.calls())
            sent += call.command == command.toStdString();
        // The blocking call has the same name in the "play sources" row and is taken out: two
        // calls of `video.play` minus one leave the 1 that `kept` accounts for. In the "favourite"
        // row nothing is taken out, and `queued` and `kept` make 2.
        if (busy == command)
            --sent;
        QCOMPARE(sent, dropped ? 1 : 2);
        QCOMPARE(client->pendingCount(), 0);
    }

    // Given up once the service has it, a read runs on and brings its reply.
    void aReadWithTheServiceRunsOn()
    {
        makeClient();
        QVERIFY(!request(QStringLiteral("app.warm"))->error);
        fake.closeGate("catalog.get_video_list");
        RequestCanceller caller;
        auto outcome = launch(*client, QStringLiteral("catalog.get_video_list"), nlohmann::ordered_json::object(),
                              caller.token());
        // Makes sure the call is inside the service before it is given up; cancelling earlier
        // would test the queue instead.
        QVERIFY(fake.waitForHeld(1));
        caller.cancel();
        // Gives a wrongly dropped request the time to settle, so the check below can catch it.
        QTest::qWait(20);
        QVERIFY(!outcome->done);
        fake.openGates();
        QVERIFY(settle(outcome));
        QVERIFY(!outcome->dropped && !outcome->error && outcome->reply);
        QCOMPARE(client->pendingCount(), 0);
    }

    // A token given up before its read was sent: nothing is numbered or sent.
    void alreadyGivenUpReadsAreNotSent()
    {
        makeClient();
        QVERIFY(!request(QStringLiteral("app.warm"))->error);
        const std::int64_t before = client->lastRequestId();
        RequestCanceller caller;
        caller.cancel();
        auto outcome = launch(*client, QStringLiteral("catalog.get_banners"), nlohmann::ordered_json::object(),
                              caller.token());
        QVERIFY(settle(outcome) && outcome->dropped);
        // A renewed token is a fresh one.
        auto fresh = launch(*client, QStringLiteral("catalog.get_banners"), nlohmann::ordered_json::object(),
                            caller.renew());
        QVERIFY(settle(fresh) && !fresh->dropped && !fresh->error);
        // The dropped read used up no number, so the fresh one directly follows the warm-up: 1,
        // then 2.
        QCOMPARE(client->lastRequestId(), before + 1);
        // The warm-up and the fresh read; the dropped one never reached the library.
        QCOMPARE(fake.calls().size(), std::size_t(2));
    }

    void workerExitFailsEveryOpenRequest()
    {
        makeClient();
        QVERIFY(!request(QStringLiteral("app.warm"))->error);
        const auto handle = client->serviceHandle();
        fake.closeGate("video.play");
        fake.closeGate("danmaku.slow");
        auto play = launch(*client, QStringLiteral("video.play"));
        auto slow = launch(*client, QStringLiteral("danmaku.slow"));
        QVERIFY(fake.waitForHeld(2));

        // Worker 0 is idle while the open requests sit on workers 1 and 2. They fail all the same,
        // because losing one worker gives up the whole pool.
        QVERIFY(client->quitWorkerForTesting(0));
        // Both settle with the gates still closed, so the failure does not wait for the blocked
        // calls to return.
        QVERIFY(settle(play) && settle(slow));
        const AppError exited(QStringLiteral("Rust bridge worker 已退出"));
        QCOMPARE(play->error, std::optional<AppError>(exited));
        QCOMPARE(slow->error, std::optional<AppError>(exited));
        QVERIFY(!client->isPoolRunning());

        // The two workers inside a call end once it returns; their replies
        // go nowhere.
        fake.openGates();
        QVERIFY(noWorkerThreadsLeft());

        // A new pool attaches to the object the first one created, and the
        // numbering goes on.
        auto next = request(QStringLiteral("video.play"));
        QVERIFY(!next->error);
        // Still the one creation from the first pool. The fake answers null to a foreign handle,
        // so the successful request also shows that the new pool passes the old address.
        QCOMPARE(fake.newCalls(), 1);
        QCOMPARE(client->serviceHandle(), handle);
        // Warm-up 1, the two failed requests 2 and 3, this one 4.
        QCOMPARE(client->lastRequestId(), 4);
        QCOMPARE(threadOfLastCall("video.play"), QStringLiteral("bridge-worker-1"));
    }

    void workerErrorFailsEveryOpenRequest()
    {
        makeClient();
        QVERIFY(!request(QStringLiteral("app.warm"))->error);
        fake.closeGate("catalog.slow");
        fake.closeGate("danmaku.slow");
        auto slow = launch(*client, QStringLiteral("catalog.slow"));
        auto outside = launch(*client, QStringLiteral("danmaku.slow"));
        QVERIFY(fake.waitForHeld(2));

        // Again a worker with no request of its own: the held calls are on workers 0 and 2.
        QVERIFY(client->failWorkerForTesting(1, QStringLiteral("boom")));
        QVERIFY(settle(slow) && settle(outside));
        for (const auto &outcome : {slow, outside}) {
            QVERIFY(outcome->error);
            QCOMPARE(outcome->error->message(), QStringLiteral("Rust bridge worker 异常"));
            const QString detail = outcome->error->detail().value_or(QString());
            // The detail is a bracketed list that begins with the given text; what follows the
            // comma is left open here.
            QVERIFY2(detail.startsWith(u"[boom, ") && detail.endsWith(u']'), qPrintable(detail));
        }
        fake.openGates();
        QVERIFY(noWorkerThreadsLeft());

        QVERIFY(!request(QStringLiteral("danmaku.search_external"))->error);
        QCOMPARE(fake.newCalls(), 1);
    }

    void staleStartLeavesTheNewPoolAlone()
    {
        makeClient();
        // Workers 1 and 2 of the first pool hang in their start.
        fake.holdLoads({2, 3});
        auto first = launch(*client, QStringLiteral("app.a"));
        QTRY_COMPARE(fake.heldCount(), 2);
        // Worker 0 ends meanwhile: that pool is given up and a new one starts.
        QVERIFY(client->quitWorkerForTesting(0));
        QTRY_VERIFY(client->poolGeneration() == 1);
        // The new pool's loads have the ordinals 4 to 6, which are not in the held set, so they
        // pass although the "<load>" gate is still closed.
        auto second = launch(*client, QStringLiteral("app.b"));
        // Reached while the two old threads still hang, so the new pool does not depend on them.
        QTRY_VERIFY(client->isPoolRunning());

        // The old workers finish starting; their pool start fails without
        // touching the new pool.
        fake.openGates();
        QVERIFY(settle(first));
        // This request waited on the start that was given up, so it gets the error for a rebuilt
        // pool and is not moved to the new one.
        QCOMPARE(first->error, std::optional<AppError>(AppError(QStringLiteral("Rust bridge worker 池已重建"))));
        QVERIFY(settle(second));
        QVERIFY(!second->error);
        QVERIFY(client->isPoolRunning());
        QVERIFY(!request(QStringLiteral("video.play"))->error);
        // Still 1: the late end of the old start did not cause another rebuild.
        QCOMPARE(client->poolGeneration(), 1);
    }

    void missingLibraryFailsThePoolStart()
    {
        QTemporaryDir dir;
        // The fake loader accepts any path, so the failure has to come from the search for the
        // file in this empty folder.
        makeClient(bridge::ServiceLibrarySource{dir.path(), fake.loader()});
        // Two commands for different workers wait on the same start and must get the same error.
        auto first = launch(*client, QStringLiteral("app.a"));
        auto second = launch(*client, QStringLiteral("video.play"));
        QVERIFY(settle(first) && settle(second));
        const AppError expected(QStringLiteral("Rust bridge worker 初始化失败"),
                                QStringLiteral("初始化 Rust bridge 失败: 未找到 libostrel_bridge.so: ") + dir.path()
                                    + QStringLiteral("/libostrel_bridge.so"));
        QCOMPARE(first->error, std::optional<AppError>(expected));
        QCOMPARE(second->error, std::optional<AppError>(expected));
        QVERIFY(!client->isPoolRunning());
        QVERIFY(noWorkerThreadsLeft());

        // The next request tries a new pool.
        QFile(dir.filePath(bridge::kServiceLibraryFileName)).open(QIODevice::WriteOnly);
        // An empty file at the expected path is enough for the fake. The client is the same one,
        // so a failed start must not be remembered as final.
        QVERIFY(!request(QStringLiteral("app.a"))->error);
    }

    void serviceThatCannotBeCreated()
    {
        fake.setNewReturnsNull(true);
        makeClient();
        // The error has two layers: the message speaks of the pool's start, and the detail carries
        // the worker's own reason after its prefix.
        QCOMPARE(request(QStringLiteral("app.a"))->error,
                 std::optional<AppError>(AppError(QStringLiteral("Rust bridge worker 初始化失败"),
                                                  QStringLiteral("初始化 Rust bridge 失败: 初始化 Rust catalog bridge 失败"))));
        QVERIFY(!client->serviceHandle());
    }

    void workerThatNeverGetsReady()
    {
        VirtualTime time;
        makeClient();
        fake.closeGate("<new>");
        auto outcome = launch(*client, QStringLiteral("app.a"));
        QVERIFY(fake.waitForHeld(1));
        // Exactly the limit for a worker to report ready. The held creation keeps worker 0 from
        // doing so, and the detail names it.
        time.advance(25'000ms);
        QVERIFY(settle(outcome));
        QCOMPARE(outcome->error, std::optional<AppError>(AppError(QStringLiteral("Rust bridge worker 初始化失败"),
                                                                  QStringLiteral("worker 0 ready 等待超时"))));
        // The creation now returns an object to a start that has already failed; the thread still
        // has to end by itself.
        fake.openGates();
        QVERIFY(noWorkerThreadsLeft());
        // No object address was ever kept, so the next pool creates one.
        QVERIFY(!request(QStringLiteral("app.a"))->error);
        QCOMPARE(fake.newCalls(), 2);
    }

    void aThousandConcurrentRequests()
    {
        makeClient();
        fake.setReply([](const FakeCall &call) -> std::optional<std::string> {
            // Runs on several worker threads at once, so it works on nothing but its own argument.
            const json envelope = json::parse(call.request);
            // Echoes the number from the payload, which ties a reply to its request.
            return json{{"ok", true}, {"data", envelope["payload"]["n"]}}.dump();
        });
        const QStringList commands = {"catalog.x", "video.play", "danmaku.y"};
        std::vector<std::shared_ptr<RequestOutcome>> outcomes;
        // The remainder spreads the requests over the three workers in turn: 0 goes to
        // `catalog.x`, 1 to `video.play`, 2 to `danmaku.y`, and 3 starts over.
        for (int i = 0; i < 1000; ++i)
            outcomes.push_back(launch(*client, commands[i % 3], json{{"n", i}}));
        QVERIFY(QTest::qWaitFor([&] {
            return std::all_of(outcomes.begin(), outcomes.end(), [](const auto &o) { return o->done; });
        }, 20000));
        for (int i = 0; i < 1000; ++i) {
            QVERIFY(!outcomes[std::size_t(i)]->error);
            // Replies from three threads arrive interleaved; one matched to the wrong request
            // would show a foreign number here.
            QCOMPARE(outcomes[std::size_t(i)]->json().get<int>(), i);
        }
        QCOMPARE(client->pendingCount(), 0);
        // One string per reply and one free for each; together with the live count in `cleanup`,
        // this rules out leaks and extra frees.
        QCOMPARE(fake.freeCalls(), 1000);
    }

    void warmUpNeverFails()
    {
        // The process-wide client finds no library beside the test program:
        // the warm-up ends quietly and leaves no half-started pool behind.
        test::awaitTask(warmUpBridge());
        QVERIFY(!BridgeClient::instance().isPoolRunning());
    }
};

// Provides a core application without a GUI: the event loop that the waits need, and no display.
QTEST_GUILESS_MAIN(BridgeClientTest)
#include "tst_bridge_client.moc"
