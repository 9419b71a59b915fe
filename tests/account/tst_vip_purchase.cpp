// The VIP purchase dialog's state: plan order and choice, the payment order,
// the status polling with its delays, what counts as paid, and the dialog
// closing or the plan changing while a reply is on its way.
#include "Facades.h"
#include "FakeClock.h"
#include "VipPurchaseDialogState.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// The order command both creates an order and asks for its state, so those requests share one
// queue of scripted replies, and tests must script them in the order they are sent.
const QString kVip = QStringLiteral("user.vip");
const QString kOrder = QStringLiteral("user.order_create");
const QString kUser = QStringLiteral("auth.get_user_info");

// A null channel leaves the name out of the object altogether, which is one of the ways a plan
// counts as site-wide.
Json plan(int id, int faceValue, const char *channel = nullptr, int channelId = 0)
{
    Json p{{"id", id}, {"title", "套餐" + std::to_string(id)}, {"coin", id * 10}, {"face_value", faceValue},
           {"status", 1}, {"channel_id", channelId}};
    if (channel)
        p["channel_name"] = channel;
    return p;
}

Json planList(Json plans) { return Json{{"code", 0}, {"data", Json{{"list", std::move(plans)}}}}; }

Json created(const char *orderNo)
{
    return Json{{"code", 0}, {"data", Json{{"data", Json{{"orderNo", orderNo}, {"pay_url", std::string("pay://") + orderNo}}}}}};
}

// The poll reply as the stand-in gives it, for the order `orderNo`: the
// service does not echo the number, so the script keeps it beside the reply
// (see answeringByOrder).
const char *const kScriptedFor = "scripted for order";

// A `pollAfterMs` of 0 stands for a reply without a delay, after which the next poll comes 1500 ms
// later.
Json status(const char *orderNo, const char *state, int pollAfterMs = 0, const char *msg = "")
{
    return Json{{"code", 0},
                {"data", Json{{"state", state}, {"msg", msg}, {"poll_after_ms", pollAfterMs}}},
                {kScriptedFor, orderNo}};
}

// The service answers a poll about the order the poll names: a reply
// scripted for one order that meets a poll of another becomes the stand-in's
// answer for an order it does not know.
QCoro::Task<BridgeReply> answerByOrder(CommandTransport inner, QString command, Json payload, RequestToken token)
{
    // Read before the payload is moved away on the next line. A request without an order number
    // gives an empty string.
    const std::string polled = payload.value("order_no", std::string());
    auto answering = inner(std::move(command), std::move(payload), std::move(token));
    BridgeReply reply = co_await answering;
    Json *json = std::get_if<Json>(&reply);
    // Failures, replies that are not objects and replies without the script's own key pass through
    // untouched, among them the answers to order creation.
    if (!json || !json->is_object() || !json->contains(kScriptedFor))
        co_return reply;
    // A reply scripted for "VIP-1" that meets a poll of "VIP-2" turns into a closed order, so
    // polling the wrong order shows up as a failed dialog.
    if ((*json)[kScriptedFor].get<std::string>() != polled)
        co_return BridgeReply(Json{{"code", 0},
                                   {"data", Json{{"state", "closed"}, {"msg", "订单不存在或已关闭"}, {"poll_after_ms", 0}}}});
    // The key belongs to the script, so it is removed before the dialog's code sees the reply.
    json->erase(kScriptedFor);
    co_return reply;
}

CommandTransport answeringByOrder(CommandTransport inner)
{
    // `inner` is copied into each call's coroutine, so a request still waiting does not depend on
    // this lambda staying alive.
    return [inner](QString command, Json payload, RequestToken token) {
        return answerByOrder(inner, std::move(command), std::move(payload), std::move(token));
    };
}

// The dialog's state runs without a window over one recorder. The catalog's requests go through
// answeringByOrder() and the auth requests go straight to it. Handed-on sessions and calls of the
// closer are collected, since those are the two ways the dialog reports to its caller. The members
// depend on the ones above them, and the callbacks keep `this`, so a Dialog stays where it was
// built.
struct Dialog {
    RecordingTransport recorder;
    AuthService auth{recorder.transport()};
    CatalogService catalog{answeringByOrder(recorder.transport())};
    VipPurchaseDialogState state{catalog, auth};
    QList<SessionPtr> handed;
    int closed = 0;

    Dialog()
    {
        state.setOnSession([this](SessionPtr s) { handed << s; });
        state.setCloser([this] { ++closed; });
    }
    int sent(const QString &command) const { return recorder.count(command); }
    // The quotes are part of the search text, so it matches a whole JSON string and not a piece of
    // a longer word.
    int creates() const { return countWith(kOrder, "\"create\""); }
    int polls() const { return countWith(kOrder, "\"search\""); }
    int countWith(const QString &command, const char *text) const
    {
        int n = 0;
        for (const auto &s : recorder.sent())
            n += s.command == command && s.payload.contains(QLatin1String(text));
        return n;
    }
    QString lastPayload(const QString &command) const
    {
        // Walks backwards to find the latest request of that command; the result is empty when
        // there was none.
        for (auto it = recorder.sent().rbegin(); it != recorder.sent().rend(); ++it)
            if (it->command == command)
                return it->payload;
        return {};
    }
    // Opens with one site-wide plan and waits for its order.
    void openWithOrder(const char *orderNo = "VIP-1")
    {
        // The single plan is chosen by itself, so one plan reply and one order reply are enough.
        // Both must be scripted before setUp().
        recorder.reply(kVip, planList(Json::array({plan(3, 3)})));
        recorder.reply(kOrder, created(orderNo));
        state.setUp();
        QTRY_VERIFY(state.order().has_value());
    }
};

} // namespace

class TestVipPurchase : public QObject {
    Q_OBJECT

private slots:
    // Each row gives id, face value, channel name and, optionally, channel id. In the first, plans
    // 1 and 3 are site-wide with face values 12 and 3, so they come first as 3, 1; plan 2 follows
    // in spite of its face value of 1. The first plan in the resulting order is the one selected.
    void ordering_data()
    {
        QTest::addColumn<QString>("plans");
        QTest::addColumn<QList<qint64>>("order");
        QTest::addColumn<qint64>("selected");
        QTest::newRow("site-wide first, then face value")
            << "[[1,12,\"全站\"],[2,1,\"动画\"],[3,3,\"全站\"]]" << QList<qint64>{3, 1, 2} << qint64(3);
        QTest::newRow("only channel plans") << "[[4,30,\"动画\"],[5,7,\"电影\"]]" << QList<qint64>{5, 4} << qint64(5);
        QTest::newRow("no channel name is site-wide") << "[[6,9,\"动画\"],[7,20,null]]" << QList<qint64>{7, 6}
                                                      << qint64(7);
        QTest::newRow("channel id -1 is site-wide") << "[[8,9,\"动画\"],[9,20,\"特别\",-1]]" << QList<qint64>{9, 8}
                                                    << qint64(9);
    }
    void ordering()
    {
        QFETCH(QString, plans);
        QFETCH(QList<qint64>, order);
        QFETCH(qint64, selected);
        VirtualTime time;
        Dialog d;
        Json list = Json::array();
        for (const Json &row : Json::parse(plans.toStdString())) {
            // The name is kept in a variable because plan() takes a plain pointer, which must stay
            // valid during the call below.
            const std::string name = row[2].is_null() ? std::string() : row[2].get<std::string>();
            list.push_back(plan(row[0].get<int>(), row[1].get<int>(), row[2].is_null() ? nullptr : name.c_str(),
                                row.size() > 3 ? row[3].get<int>() : 0));
        }
        d.recorder.reply(kVip, planList(list));
        d.recorder.reply(kOrder, created("VIP-1"));
        d.state.setUp();
        // Loading is shown at once, before the reply has been read.
        QVERIFY(d.state.plansLoading());
        QTRY_VERIFY(!d.state.plansLoading());
        QList<qint64> ids;
        for (const VipPlan &p : d.state.plans())
            ids << p.id;
        QCOMPARE(ids, order);
        QCOMPARE(d.state.selectedPlanId(), selected);
        // The order for the chosen plan is asked for at once.
        QTRY_VERIFY(d.state.order().has_value());
        QCOMPARE(d.creates(), 1);
        QVERIFY(d.lastPayload(kOrder).contains(QStringLiteral("\"vip_id\":%1").arg(selected)));
        QCOMPARE(d.state.qrContent(), QStringLiteral("pay://VIP-1"));
        // Tapping the chosen plan again orders nothing new.
        d.state.selectPlanById(selected);
        QCOMPARE(d.creates(), 1);
    }

    // Zero and below count as no delay given and become 1500. Other values are held between 800
    // and 5000, so 1 becomes 800 and 7000 becomes 5000. The test for zero has to come before the
    // lower bound, or 0 would also end up as 800.
    void clampsPollDelay_data()
    {
        QTest::addColumn<qint64>("in");
        QTest::addColumn<qint64>("out");
        QTest::newRow("0") << qint64(0) << qint64(1500);
        QTest::newRow("negative") << qint64(-5) << qint64(1500);
        QTest::newRow("1") << qint64(1) << qint64(800);
        QTest::newRow("500") << qint64(500) << qint64(800);
        QTest::newRow("800") << qint64(800) << qint64(800);
        QTest::newRow("2000") << qint64(2000) << qint64(2000);
        QTest::newRow("5000") << qint64(5000) << qint64(5000);
        QTest::newRow("7000") << qint64(7000) << qint64(5000);
    }
    void clampsPollDelay()
    {
        QFETCH(qint64, in);
        QFETCH(qint64, out);
        QCOMPARE(clampPollDelay(in), out);
    }

    // A title of the plan's own wins. Otherwise the face value is joined to the unit: 2 is months,
    // 3 is years and other units count as days, so 3 with unit 2 reads "3月 VIP".
    void planTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<qint64>("faceValue");
        QTest::addColumn<qint64>("unit");
        QTest::addColumn<QString>("shown");
        QTest::newRow("own title") << "季度会员" << qint64(3) << qint64(2) << "季度会员";
        QTest::newRow("months") << "" << qint64(3) << qint64(2) << "3月 VIP";
        QTest::newRow("years") << "" << qint64(1) << qint64(3) << "1年 VIP";
        QTest::newRow("other unit is days") << "" << qint64(1) << qint64(7) << "1天 VIP";
    }
    void planTitles()
    {
        QFETCH(QString, title);
        QFETCH(qint64, faceValue);
        QFETCH(qint64, unit);
        QFETCH(QString, shown);
        VipPlan p;
        p.title = title;
        p.faceValue = faceValue;
        p.unit = unit;
        QCOMPARE(vipPlanTitle(p), shown);
    }

    // The words are compared without regard to case or surrounding blanks, so "SHIPPED " counts as
    // paid. A scanned code is not a closed one, so the polling goes on after the scan.
    void statusWords()
    {
        QVERIFY(isPaidStatus(QStringLiteral("SHIPPED ")));
        QVERIFY(isPaidStatus(QStringLiteral("success")));
        QVERIFY(!isPaidStatus(QStringLiteral("pending")));
        for (const char *s : {"close", "closed", "error", "expire", "Expired", "cancelled"})
            QVERIFY2(isClosedStatus(QString::fromLatin1(s)), s);
        QVERIFY(!isClosedStatus(QStringLiteral("unpaid_scan")));
        QVERIFY(isScannedStatus(QStringLiteral(" unpaid_scan")));
    }

    // pending → scanned → paid: the session is refreshed, handed on, the dialog closes.
    void pendingScannedPaid()
    {
        VirtualTime time;
        Dialog d;
        d.openWithOrder();
        // The replies are used up in this order by polls at 800, 2800 and 4300 ms: the default
        // delay, then the 2000 ms of the first reply, then 1500 ms because the second gives none.
        d.recorder.reply(kOrder, status("VIP-1", "pending", 2000));
        d.recorder.reply(kOrder, status("VIP-1", "unpaid_scan", 0));
        d.recorder.reply(kOrder, status("VIP-1", "success", 0));
        d.recorder.reply(kUser, Json{{"logged_in", true}, {"user_id", "5"}, {"user_name", "演示用户"}});
        QCOMPARE(d.state.statusText(), QStringLiteral("请使用手机扫码支付"));
        // First poll after the default 800 ms.
        time.advance(799ms);
        // One millisecond short of the delay nothing may have been sent; the next step completes
        // it. The later polls are pinned down the same way.
        QCOMPARE(d.polls(), 0);
        time.advance(1ms);
        QCOMPARE(d.polls(), 1);
        QVERIFY(d.lastPayload(kOrder).contains(QStringLiteral("\"order_no\":\"VIP-1\"")));
        // The status text does not change on a pending reply, so the newly set timer is the sign
        // that it has been read. Moving the clock earlier would leave that timer counting from a
        // later moment.
        QTRY_VERIFY(d.state.hasPendingPoll());
        QCOMPARE(d.state.statusText(), QStringLiteral("请使用手机扫码支付"));
        // The reply's 2000 ms.
        time.advance(1999ms);
        QCOMPARE(d.polls(), 1);
        time.advance(1ms);
        QTRY_COMPARE(d.state.statusText(), QStringLiteral("已扫码，等待手机端完成支付"));
        // No delay in the reply: 1500 ms.
        time.advance(1499ms);
        QCOMPARE(d.polls(), 2);
        time.advance(1ms);
        QTRY_COMPARE(d.closed, 1);
        QCOMPARE(d.sent(kUser), 1);
        QCOMPARE(d.handed.size(), 1);
        QCOMPARE(d.handed.first()->userId, QStringLiteral("5"));
        // Once paid, no timer may stay behind that would ask about the order again.
        QVERIFY(!d.state.hasPendingPoll());
    }

    // A poll reply in each form the service may give: its state at the top,
    // under "data" once or twice, named "type", "event", "state" or "status",
    // with or without the order number. The first reply decides.
    void orderStatusForms_data()
    {
        // The rows also fix the order of the names: with both "type" and "status" present, "type"
        // decides. A word the dialog does not know, such as "paid", keeps it waiting; it neither
        // closes the dialog nor ends the order.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("outcome"); // paid, closed, scanned or pending
        QTest::newRow("top status expired") << R"({"status":"expired"})" << "closed";
        QTest::newRow("top status pending") << R"({"status":"pending"})" << "pending";
        QTest::newRow("top status scanned") << R"({"status":"unpaid_scan"})" << "scanned";
        QTest::newRow("top status success") << R"({"status":"success"})" << "paid";
        QTest::newRow("top type shipped, no data") << R"({"code":0,"type":"SHIPPED ","data":null})" << "paid";
        QTest::newRow("top event cancelled") << R"({"event":"cancelled","msg":"已取消"})" << "closed";
        QTest::newRow("data state success, no order") << R"({"code":0,"data":{"state":"success"}})" << "paid";
        QTest::newRow("data state success, order") << R"({"code":0,"data":{"order_no":"VIP-1","state":"success"}})"
                                                   << "paid";
        QTest::newRow("data status close") << R"({"data":{"status":"close"}})" << "closed";
        QTest::newRow("data type unpaid_scan") << R"({"data":{"type":"unpaid_scan"}})" << "scanned";
        QTest::newRow("data twice event shipped") << R"({"data":{"data":{"event":"shipped","order_no":"VIP-1"}}})"
                                                  << "paid";
        QTest::newRow("data twice state error") << R"({"data":{"data":{"state":"error"}}})" << "closed";
        QTest::newRow("data twice status pending") << R"({"data":{"data":{"status":"pending"}}})" << "pending";
        QTest::newRow("no status at all") << R"({"code":0,"data":{}})" << "pending";
        QTest::newRow("not an object") << R"("queued")" << "pending";
        QTest::newRow("unknown word waits") << R"({"state":"paid"})" << "pending";
        QTest::newRow("type before status") << R"({"type":"unpaid_scan","status":"expired"})" << "scanned";
    }
    void orderStatusForms()
    {
        QFETCH(QString, reply);
        QFETCH(QString, outcome);
        VirtualTime time;
        Dialog d;
        d.openWithOrder();
        // The raw reply carries no script key, so answerByOrder() passes it on exactly as written.
        d.recorder.reply(kOrder, Json::parse(reply.toStdString()));
        // For the waiting outcomes, whose polling goes on after the first reply.
        d.recorder.reply(kOrder, status("VIP-1", "pending"));
        d.recorder.reply(kUser, Json{{"logged_in", true}, {"user_id", "5"}});
        time.advance(800ms);
        QCOMPARE(d.polls(), 1);
        if (outcome == u"paid") {
            QTRY_COMPARE(d.closed, 1);
            QCOMPARE(d.sent(kUser), 1);
            QCOMPARE(d.handed.size(), 1);
        } else if (outcome == u"closed") {
            QTRY_COMPARE(d.state.statusText(), QStringLiteral("支付二维码已过期"));
            // A closed order is dropped and the dialog marked as failed, so there is nothing left
            // to poll.
            QVERIFY(!d.state.order().has_value());
            QVERIFY(d.state.failed());
            QVERIFY(!d.state.hasPendingPoll());
        } else {
            const QString text = outcome == u"scanned" ? QStringLiteral("已扫码，等待手机端完成支付")
                                                       : QStringLiteral("请使用手机扫码支付");
            QTRY_VERIFY(d.state.hasPendingPoll());
            QCOMPARE(d.state.statusText(), text);
            QVERIFY(d.state.order().has_value());
        }
        // Paid and closed end the polling; the waiting ones poll on (no delay in the reply: 1500 ms).
        time.advance(1500ms);
        // Lets queued events run before counting, so a poll set off by mistake would be seen.
        QTest::qWait(0);
        QCOMPARE(d.polls(), outcome == u"paid" || outcome == u"closed" ? 1 : 2);
        QCOMPARE(d.sent(kUser), outcome == u"paid" ? 1 : 0);
    }

    void failedQueryRetries()
    {
        VirtualTime time;
        Dialog d;
        d.openWithOrder();
        // Polls go out at 800, 2600 and 4400 ms: a failed query is tried again after 1800 ms, and
        // the order is kept, since a lost reply says nothing about the payment.
        d.recorder.fail(kOrder, AppError(QStringLiteral("Rust bridge 请求失败")));
        d.recorder.fail(kOrder, AppError(QStringLiteral("Rust bridge 请求失败")));
        d.recorder.reply(kOrder, status("VIP-1", "pending"));
        time.advance(800ms);
        QTRY_COMPARE(d.state.statusText(), QStringLiteral("等待支付结果确认"));
        time.advance(1800ms);
        QTRY_COMPARE(d.polls(), 2);
        // The second failure leaves the same text as the first, so the waiting timer is what shows
        // that it has been read.
        QTRY_VERIFY(d.state.hasPendingPoll());
        time.advance(1800ms);
        QTRY_COMPARE(d.state.statusText(), QStringLiteral("请使用手机扫码支付"));
        QCOMPARE(d.polls(), 3);
    }

    void closedOrder()
    {
        VirtualTime time;
        Dialog d;
        d.openWithOrder();
        // With an empty message the dialog supplies its own error text, and a capitalised state is
        // recognised like a lower-case one.
        d.recorder.reply(kOrder, status("VIP-1", "Expired", 0, ""));
        time.advance(800ms);
        QTRY_COMPARE(d.state.statusText(), QStringLiteral("支付二维码已过期"));
        QVERIFY(!d.state.order().has_value());
        QVERIFY(d.state.failed());
        QCOMPARE(*d.state.error(), QStringLiteral("二维码已过期"));
        QVERIFY(!d.state.hasPendingPoll());
        // A tap on the QR box starts a new order.
        d.recorder.reply(kOrder, created("VIP-2"));
        // A new order must clear the failure and replace the code, so the dialog is usable again
        // without being reopened.
        d.state.refreshOrder();
        QTRY_COMPARE(d.state.qrContent(), QStringLiteral("pay://VIP-2"));
        QCOMPARE(d.state.statusText(), QStringLiteral("请使用手机扫码支付"));
        QVERIFY(!d.state.failed());
    }

    void emptyOrderNumberIsNeverPolled()
    {
        VirtualTime time;
        Dialog d;
        d.recorder.reply(kVip, planList(Json::array({plan(3, 3)})));
        // The reply has an address but no order number. The code can still be shown, but there is
        // nothing to ask the service about.
        d.recorder.reply(kOrder, Json{{"code", 0}, {"data", Json{{"data", Json{{"pay_url", "pay://x"}}}}}});
        d.state.setUp();
        QTRY_COMPARE(d.state.qrContent(), QStringLiteral("pay://x"));
        QVERIFY(!d.state.hasPendingPoll());
        // Twice the longest poll delay of 5000 ms, so a poll under any allowed delay would have
        // come due.
        time.advance(10s);
        QCOMPARE(d.polls(), 0);
    }

    // Another plan picked while a query is out: its reply is dropped, even a
    // paid one, and only the new order's chain polls.
    void planChangedDuringQuery_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("scanned") << "unpaid_scan";
        QTest::newRow("paid") << "success";
        QTest::newRow("closed") << "expired";
    }
    void planChangedDuringQuery()
    {
        QFETCH(QString, state);
        VirtualTime time;
        Dialog d;
        // Plan 3 has the lower face value and is selected first, which leaves plan 4 to switch to.
        d.recorder.reply(kVip, planList(Json::array({plan(3, 3), plan(4, 12)})));
        d.recorder.reply(kOrder, created("VIP-1"));
        d.state.setUp();
        QTRY_VERIFY(d.state.order().has_value());
        // The poll is sent before the plan changes, so it takes this reply, and the new order
        // takes the one after it. Scripted the other way round, the replies would reach the wrong
        // requests.
        d.recorder.reply(kOrder, status("VIP-1", state.toUtf8().constData()));
        d.recorder.reply(kOrder, created("VIP-2"));
        // Scripted so that a paid reply wrongly acted upon could complete the refresh, and then
        // show in `closed` and in the user requests below.
        d.recorder.reply(kUser, Json{{"logged_in", true}, {"user_id", "5"}});
        time.advance(800ms);
        QCOMPARE(d.polls(), 1);
        // Before the reply is read.
        d.state.selectPlanById(4);
        QCOMPARE(d.state.selectedPlanId(), qint64(4));
        QTRY_COMPARE(d.state.qrContent(), QStringLiteral("pay://VIP-2"));
        // Gives the dropped reply a turn of the event loop, so any effect it had would show in the
        // checks that follow.
        QTest::qWait(0);
        QCOMPARE(d.state.statusText(), QStringLiteral("请使用手机扫码支付"));
        QVERIFY(!d.state.failed());
        QCOMPARE(d.closed, 0);
        QCOMPARE(d.sent(kUser), 0);
        // Tagged for the new order. A poll still asking about VIP-1 would be told that its order
        // is closed, and one from each chain would bring the count to 3.
        d.recorder.reply(kOrder, status("VIP-2", "pending"));
        time.advance(800ms);
        QCOMPARE(d.polls(), 2);
        QVERIFY(d.lastPayload(kOrder).contains(QStringLiteral("VIP-2")));
    }

    void closingDuringQueryChangesNothing()
    {
        VirtualTime time;
        Dialog d;
        d.openWithOrder();
        d.recorder.reply(kOrder, status("VIP-1", "success"));
        time.advance(800ms);
        // Taken while the paid reply is still unread, so the comparison after tearDown() shows
        // that reading it changes nothing.
        const QString before = d.state.statusText();
        d.state.tearDown();
        QTest::qWait(20);
        QCOMPARE(d.state.statusText(), before);
        QCOMPARE(d.sent(kUser), 0);
        QVERIFY(!d.state.hasPendingPoll());
        QCOMPARE(d.closed, 0);
    }

    void refreshFailsAfterPayment()
    {
        VirtualTime time;
        Dialog d;
        d.openWithOrder();
        d.recorder.reply(kOrder, status("VIP-1", "shipped"));
        // The payment itself went through; what fails is fetching the session with the new grant.
        // The dialog therefore hands on no session, tells the viewer to restart, and closes by
        // itself.
        d.recorder.fail(kUser, AppError(QStringLiteral("Rust bridge 请求失败")));
        time.advance(800ms);
        QTRY_COMPARE(d.state.statusText(), QStringLiteral("支付成功，会员状态刷新失败，请重启应用"));
        QCOMPARE(d.closed, 0);
        // The message stays for 2000 ms: the dialog is still open at 1999 ms and closes on the
        // next one.
        time.advance(1999ms);
        QCOMPARE(d.closed, 0);
        time.advance(1ms);
        QCOMPARE(d.closed, 1);
        QVERIFY(d.handed.isEmpty());
        // The order counts as paid although the refresh failed, so it is not asked about again.
        QCOMPARE(d.polls(), 1);
    }

    void planLoadFails()
    {
        VirtualTime time;
        Dialog d;
        d.recorder.fail(kVip, AppError(QStringLiteral("Rust bridge 请求失败")));
        d.state.setUp();
        QTRY_VERIFY(!d.state.plansLoading());
        QVERIFY(d.state.failed());
        QVERIFY(d.state.plans().isEmpty());
        // With no plan to order, a tap on the QR box must not send a create request.
        d.state.refreshOrder();
        QCOMPARE(d.creates(), 0);
    }
};

QTEST_GUILESS_MAIN(TestVipPurchase)
#include "tst_vip_purchase.moc"
