// Every command of the service answered with payloads built as the client's
// facades build them, and the flows that move on between calls.
#include "DevServiceLibrary.h"

#include <QtTest>

using Json = DevServiceLibrary::Json;

// One library is opened for the whole class, while most tests make a service object of their own
// and so start with a fresh viewer. everyCommandAnswers is the exception: its rows share one.
class TestDevServiceCommands : public QObject {
    Q_OBJECT

    DevServiceLibrary lib;

    // Strips the envelope and returns the data. A failed reply is logged and becomes the string
    // "<failed>", while a success without data gives null, so the two can be told apart. Looking
    // up a key in the failed string throws, which stops a flow at the broken step.
    Json ok(void *service, const std::string &command, const Json &payload = Json::object())
    {
        const Json reply = lib.call(service, command, payload);
        if (reply.value("ok", false) != true)
            qWarning("%s -> %s", command.c_str(), reply.dump().c_str());
        return reply.value("ok", false) == true ? reply.value("data", Json()) : Json("<failed>");
    }
    // Finds the list in the reply shapes the commands use: the data itself, a list under one of
    // three keys, or one level further down. The result refers into the argument, so the argument
    // must outlive it.
    static const Json &items(const Json &data)
    {
        if (data.is_array())
            return data;
        for (const char *key : {"data", "items", "list"}) {
            if (data.contains(key) && data[key].is_array())
                return data[key];
        }
        // Handles the nested shape: {"data":{"list":[...]}} passes the loop above, because its
        // "data" is an object and not an array, and is opened here.
        if (data.contains("data") && data["data"].is_object()) {
            for (const char *key : {"items", "list"}) {
                if (data["data"].contains(key))
                    return data["data"][key];
            }
        }
        // Static, so that a reference to it can be returned when no list is found.
        static const Json empty = Json::array();
        return empty;
    }
    // Needed before the calls that depend on a viewer, such as the history, which refuses a
    // service without a login.
    void signIn(void *service)
    {
        const Json data = ok(service, "auth.login_password",
            Json{{"account", "demo@tavik.test"}, {"password", "tavik-demo-2024"}, {"remember", true}});
        QCOMPARE(data["session"].value("logged_in", false), true);
    }

private slots:
    // When this check fails, QTest runs none of the tests, so the function pointers are not used
    // unresolved.
    void initTestCase() { QVERIFY2(lib.loaded(), lib.error().c_str()); }

    // The rows run from top to bottom against one signed-in service, so their order is part of the
    // test. A code is sent before the row that uses it, the favourite is added before it is
    // removed, and logout comes last because it ends the login the others share.
    void everyCommandAnswers_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<int>("minItems"); // -1: not a list reply
        const char *play = R"({"id":"1002","play":"backup","part":"第3集","time":0,"quality":"","resolve":true})";
        struct Row { const char *name, *command, *payload; int minItems; };
        // The payloads keep the mixed types of the requests: the same video is "1002" as a string
        // id in one and 1002 as a numeric vid in another. The counts are lower bounds, so the
        // catalogue can grow without breaking a row.
        const Row rows[] = {
            {"affiche", "app.get_affiche", "{}", 2},
            {"update", "app.get_update", "{}", -1},
            {"host config", "app.get_host_config", "{}", -1},
            {"save proxy", "app.update_host_config", "{\"network_proxy\":{\"enabled\":true,\"url\":\"socks5://127.0.0.1:1080\"}}", -1},
            {"user info", "auth.get_user_info", "{}", -1},
            {"password login", "auth.login_password", R"({"account":"demo@tavik.test","password":"tavik-demo-2024","remember":false})", -1},
            {"send code", "auth.smscode", R"({"type":"login","email":"demo@tavik.test","uuid":"","dots":""})", -1},
            {"code login", "auth.login_code", R"({"email":"demo@tavik.test","code":"246810"})", -1},
            {"captcha", "auth.captcha", R"({"type":"Reg"})", -1},
            {"send register code", "auth.smscode", R"({"type":"Reg","email":"new@tavik.test","uuid":"","dots":""})", -1},
            {"register", "auth.register", R"({"user_name":"新观众","email":"new@tavik.test","smscode":"246810","password":"secret-123"})", -1},
            {"qr code", "auth.get_qr_code", "{}", -1},
            {"qr poll unknown", "auth.start_qr_login", R"({"session_id":"qr-unknown"})", -1},
            {"qr cancel", "auth.cancel_qr_login", R"({"session_id":"qr-unknown"})", -1},
            {"channels", "catalog.get_channels", "{}", 5},
            {"home banners", "catalog.get_banners", R"({"channel":"0"})", 5},
            {"channel banners", "catalog.get_banners", R"({"channel":"2"})", 3},
            {"hot list", "catalog.get_video_list", R"({"channel":0,"page":1,"limit":10,"sort":"hits"})", 10},
            {"filtered list", "catalog.get_video_list", R"({"channel":1,"page":1,"limit":20,"sort":"gold","type":"日常","charge":false})", 2},
            {"paid only", "catalog.get_video_list", R"({"channel":0,"page":1,"limit":20,"charge":true})", 4},
            {"channel options", "catalog.get_channel_detail", R"({"id":"1"})", -1},
            {"search", "catalog.search_video", R"({"key":"星海","page":"1","limit":"22"})", 3},
            {"detail", "catalog.get_video_detail", R"({"id":"1001"})", -1},
            {"history", "catalog.get_remote_history", R"({"page":"1","limit":"18"})", 8},
            {"report progress", "catalog.put_remote_history", R"({"vid":1002,"play":"backup","part":"第3集","time_point":42000})", -1},
            {"play", "video.play", play, -1},
            {"danmaku minute", "video.danmaku", R"({"type":"get","id":"1002","play":"backup","part":"第3集","start_time":0,"end_time":60000})", 20},
            {"favourites", "video.collect", R"({"type":"get","page":1,"limit":18})", 5},
            {"collect", "video.collect", R"({"type":"put","vid":1003})", -1},
            {"uncollect", "video.collect", R"({"type":"del","vid":1003})", -1},
            {"comments", "video.comment", R"({"type":"get","vid":"2001","page":1,"limit":20})", 3},
            {"post comment", "video.comment", R"({"type":"put","vid":2001,"comments":"好看！","last_id":0,"dots":"","uuid":""})", -1},
            {"report", "video.report", R"({"uid":"10086","vid":"1002","play":"backup","part":"第3集","remark":" 卡顿 ------------- 报错信息： @device -------------"})", -1},
            {"vip plans", "user.vip", R"({"action":"list"})", 6},
            {"vip records", "user.vip", R"({"action":"record","page":1,"limit":10})", 5},
            {"create order", "user.order_create", R"({"action":"create","type":1,"extend":{"vip_id":21,"v_id":0,"player":"","part":""}})", -1},
            {"order status", "user.order_create", R"({"action":"search","order_no":"VIP0","api":"vip"})", -1},
            {"external search", "danmaku.search_external", R"({"keyword":"樱色协奏曲"})", -1},
            {"external episodes", "danmaku.get_external_episodes", R"({"anime_id":7103,"anime_title":"樱色协奏曲"})", -1},
            {"external comments", "danmaku.get_external_comments", R"({"episode_id":7103002})", 100},
            {"logout", "auth.logout", "{}", -1},
        };
        // QTest turns a const char * into a QString for the column, which is why the rows can hold
        // plain literals.
        for (const Row &r : rows)
            QTest::newRow(r.name) << r.command << r.payload << r.minItems;
    }
    void everyCommandAnswers()
    {
        QFETCH(QString, command);
        QFETCH(QString, payload);
        QFETCH(int, minItems);
        // QTest calls this function once per row. The static keeps the service, and with it the
        // login and the codes already sent, from one row to the next.
        static void *service = nullptr;
        if (!service) {
            service = lib.newService();
            signIn(service);
            // The register row needs a code sent first; the code login row one sent to demo.
        }
        // toStdString() gives UTF-8, the encoding the JSON parser expects, so Chinese text in a
        // payload arrives unchanged.
        const Json data = ok(service, command.toStdString(), Json::parse(payload.toStdString()));
        QVERIFY(data != Json("<failed>"));
        // A row with -1 skips the count. A minimum of 0 would pass even for a reply without a
        // list, because items() then returns its empty one.
        if (minItems >= 0)
            QVERIFY2(int(items(data).size()) >= minItems, data.dump().substr(0, 300).c_str());
    }

    // An empty payload may well be refused for other reasons. A command fails here when the
    // service answers that it does not know it.
    void everyCommandOfTheClientIsKnown()
    {
        void *service = lib.newService();
        // Kept by hand: a command added to the client has to be added here as well, since nothing
        // derives this list.
        const char *commands[] = {"app.get_affiche", "app.get_update", "app.get_host_config", "app.update_host_config",
            "auth.get_user_info", "auth.login_code", "auth.login_password", "auth.smscode", "auth.captcha",
            "auth.register", "auth.logout", "auth.get_qr_code", "auth.start_qr_login", "auth.cancel_qr_login",
            "catalog.get_channels", "catalog.get_banners", "catalog.get_video_list", "catalog.get_channel_detail",
            "catalog.search_video", "catalog.get_video_detail", "catalog.get_remote_history",
            "catalog.put_remote_history", "video.play", "video.danmaku", "video.collect", "video.comment",
            "video.report", "user.vip", "user.order_create", "danmaku.search_external",
            "danmaku.get_external_episodes", "danmaku.get_external_comments"};
        for (const char *command : commands) {
            const Json reply = lib.call(service, command, Json::object());
            // The error is read only when ok is false. That order matters, because reply is const
            // and a const lookup must not be made for a key that is absent.
            QVERIFY2(reply.value("ok", false) || reply["error"].value("message", "") != "未知命令", command);
        }
    }

    // The status moves with the number of polls and not with time, so the loop needs no waiting
    // although the ticket names an interval. Polls 1 and 2 are waiting, 3 and 4 scanned, and from
    // 5 on the login is done.
    void qrLoginMovesOnWhenPolled()
    {
        void *service = lib.newService();
        const Json ticket = ok(service, "auth.get_qr_code")["qr_login"];
        const std::string sid = ticket.value("session_id", "");
        QVERIFY(!sid.empty());
        QVERIFY(ticket.value("poll_after_ms", 0) > 0);
        QStringList statuses;
        Json last;
        // Six polls, one more than the login needs, to show that the finished status holds and the
        // last reply still carries the session.
        for (int i = 0; i < 6; ++i) {
            last = ok(service, "auth.start_qr_login", Json{{"session_id", sid}});
            statuses << QString::fromStdString(last.value("status", ""));
        }
        QCOMPARE(statuses, QStringList({"waiting", "waiting", "scanned", "scanned", "logged_in", "logged_in"}));
        QCOMPARE(last["session"].value("logged_in", false), true);
        // No signIn() was made in this test, so the login seen here came from the scanned ticket
        // and belongs to the service object, not just to the poll's reply.
        QCOMPARE(ok(service, "auth.get_user_info").value("logged_in", false), true);
        // A second ticket, cancelled before its first poll: that poll must say "cancelled" where
        // the first ticket said "waiting".
        const Json other = ok(service, "auth.get_qr_code")["qr_login"];
        ok(service, "auth.cancel_qr_login", Json{{"session_id", other.value("session_id", "")}});
        QCOMPARE(ok(service, "auth.start_qr_login", Json{{"session_id", other.value("session_id", "")}}).value("status", ""), "cancelled");
    }

    void paymentMovesOnAndGrantsTheVip()
    {
        void *service = lib.newService();
        signIn(service);
        // Counted before the purchase, because the viewer may already own grants; the later check
        // is then for one more and not for a fixed number.
        const size_t grants = ok(service, "auth.get_user_info")["vips"].size();
        const Json order = ok(service, "user.order_create",
            Json{{"action", "create"}, {"type", 1}, {"extend", Json{{"vip_id", 11}, {"v_id", 0}, {"player", ""}, {"part", ""}}}});
        // ok() has removed the envelope, but the order's own body is nested two levels further
        // down.
        const Json inner = order["data"]["data"];
        const std::string no = inner.value("orderNo", "");
        QVERIFY(!no.empty());
        QVERIFY(!inner.value("pay_url", "").empty());
        QStringList states;
        // As with the QR login, each query moves the order on: two pending, two unpaid_scan, then
        // success on the fifth. With fewer queries the order would not be paid and no grant would
        // follow.
        for (int i = 0; i < 5; ++i)
            states << QString::fromStdString(ok(service, "user.order_create",
                Json{{"action", "search"}, {"order_no", no}, {"api", "vip"}})["data"].value("state", ""));
        QCOMPARE(states, QStringList({"pending", "pending", "unpaid_scan", "unpaid_scan", "success"}));
        const Json vips = ok(service, "auth.get_user_info")["vips"];
        // The grant must show in the user info of the same service object, which is asked again
        // after the payment.
        QCOMPARE(vips.size(), grants + 1);
        // The new grant is read from the back of the viewer's list, whereas the purchase record
        // below is read from the front of its list.
        QCOMPARE(vips.back().value("vip_channel", 0), -1);
        QCOMPARE(ok(service, "user.vip", Json{{"action", "record"}, {"page", 1}, {"limit", 10}})["data"]["list"][0].value("channel_name", ""), "全站");
        // A plan that is off sale is refused in the body, which the client's success test reads.
        QCOMPARE(ok(service, "user.order_create",
            Json{{"action", "create"}, {"type", 1}, {"extend", Json{{"vip_id", 41}, {"v_id", 0}, {"player", ""}, {"part", ""}}}}).value("code", 0), 500);
    }

    // Goes through the whole exchange on one service: a free first send, a refusal, a wrong
    // answer, a right one and the login. Each step depends on the sends and captchas before it, so
    // they cannot be reordered.
    void secondCodeNeedsTheCaptcha()
    {
        void *service = lib.newService();
        // Empty uuid and dots mean that no captcha answer is offered, which is enough for the
        // first send alone.
        const Json send{{"type", "login"}, {"email", "demo@tavik.test"}, {"uuid", ""}, {"dots", ""}};
        ok(service, "auth.smscode", send);
        // The same payload again. It goes through lib.call(), because ok() would replace the
        // refusal with its failure marker and the error could not be read.
        Json refused = lib.call(service, "auth.smscode", send);
        QCOMPARE(refused.value("ok", true), false);
        // The code is looked for in the dumped text, so the test does not depend on which field of
        // the error carries it.
        QVERIFY(refused["error"].dump().find("429101") != std::string::npos);
        // Wrong answer: refused again with the captcha code; then the right one.
        Json captcha = ok(service, "auth.captcha", Json{{"type", "login"}});
        // rfind() with position 0 can match at the start alone, so this is a test for the prefix.
        QVERIFY(captcha.value("image_base64", "").rfind("data:image/png;base64,", 0) == 0);
        Json wrong = send;
        // The uuid ties the answer to the captcha just fetched, so the refusal below is about the
        // answer and not about a missing captcha.
        wrong["uuid"] = captcha["uuid"];
        wrong["dots"] = "0";
        QVERIFY(lib.call(service, "auth.smscode", wrong)["error"].dump().find("429101") != std::string::npos);
        // A new captcha is fetched after the wrong answer. It is the second one in this service,
        // so its sum is 9 × 3 and the answer 27; the first, 12 + 7, would have wanted 19.
        captcha = ok(service, "auth.captcha", Json{{"type", "login"}});
        // The captchas come round in catalogue order: 12 + 7, 9 × 3, 40 - 18.
        Json right = send;
        right["uuid"] = captcha["uuid"];
        right["dots"] = "27";
        QCOMPARE(lib.call(service, "auth.smscode", right).value("ok", false), true);
        // Signing in by code afterwards shows that the captcha step led to a usable login for the
        // same address.
        QCOMPARE(ok(service, "auth.login_code", Json{{"email", "demo@tavik.test"}, {"code", "246810"}}).value("logged_in", false), true);
    }

    // Writes through one command and reads back through another, so each check shows that the
    // change reached the shared viewer state and was not just echoed in the reply.
    void historyFavouritesAndCommentsPersistInTheServiceObject()
    {
        void *service = lib.newService();
        // Asked before signIn(), so the refusal is the expected answer and is read from the raw
        // reply.
        QCOMPARE(lib.call(service, "catalog.get_remote_history", Json{{"page", "1"}, {"limit", "18"}})["error"].value("message", ""), "请先登录");
        signIn(service);
        ok(service, "catalog.put_remote_history", Json{{"vid", 1006}, {"play", "tavik"}, {"part", "第4集"}, {"time_point", 61000}});
        // The entry just written must come first in the history. It is copied into a Json here
        // because items() returns a reference into a temporary that ends with this statement.
        const Json first = items(ok(service, "catalog.get_remote_history", Json{{"page", "1"}, {"limit", "18"}}))[0];
        QCOMPARE(first.value("part", ""), "第4集");
        QCOMPARE(first.value("time_point", 0), 61000);
        // The detail command takes the id as a string, while the commands that write take a
        // numeric vid.
        const Json detail = ok(service, "catalog.get_video_detail", Json{{"id", "1006"}});
        QCOMPARE(detail["history"].value("part", ""), "第4集");
        // The fallback of 1 is the opposite of the expected 0, so a missing field fails the check
        // instead of passing by accident. The check after collecting uses 0 for the same reason.
        QCOMPARE(detail.value("iscollect", 1), 0);
        ok(service, "video.collect", Json{{"type", "put"}, {"vid", 1006}});
        QCOMPARE(ok(service, "catalog.get_video_detail", Json{{"id", "1006"}}).value("iscollect", 0), 1);
        // Read before posting, so the check is for one more comment whatever number the catalogue
        // starts with.
        const int64_t total = ok(service, "catalog.get_video_detail", Json{{"id", "1006"}}).value("commentTotal", int64_t(0));
        ok(service, "video.comment", Json{{"type", "put"}, {"vid", 1006}, {"comments", "第四集的反转太妙了"}, {"last_id", 0}, {"dots", ""}, {"uuid", ""}});
        QCOMPARE(ok(service, "catalog.get_video_detail", Json{{"id", "1006"}}).value("commentTotal", int64_t(0)), total + 1);
        // Another service object keeps its own viewer.
        void *other = lib.newService();
        // The first service is signed in at this point and this one is not. The fallback of true
        // makes a missing field fail.
        QCOMPARE(ok(other, "auth.get_user_info").value("logged_in", true), false);
    }

    // Asks twice for the same window and compares the complete data, so texts, times and order
    // must all come out the same.
    void danmakuIsTheSameForTheSameMinute()
    {
        void *service = lib.newService();
        // The times are in milliseconds, so this is the second minute. The clip covers its first
        // half, 60 to 90 s, which is enough for some comments.
        const Json payload{{"type", "get"}, {"id", "1009"}, {"play", "tavik"}, {"part", "第2集"}, {"start_time", 60000}, {"end_time", 120000}};
        const Json a = ok(service, "video.danmaku", payload);
        QCOMPARE(ok(service, "video.danmaku", payload), a);
        // Without this, two empty replies would also count as the same.
        QVERIFY(!items(a).empty());
        // The same request moved on by one minute, with the video and part unchanged, so the
        // window is the one difference.
        Json late = payload;
        late["start_time"] = 120000;
        late["end_time"] = 180000;
        QVERIFY(items(ok(service, "video.danmaku", late)).empty()); // the clips end at 90 s
    }
};

// The tests talk to the library directly and show nothing, so an application without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestDevServiceCommands)
#include "tst_devservice_commands.moc"
