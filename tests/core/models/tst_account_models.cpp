/*
 * Feeds small JSON replies to the readers for sessions, VIP plans and records, payments, QR login,
 * captchas, host settings and announcements, and compares the values they return. The readers turn
 * one reply into one plain value and the tests share no state, so they can run in any order. Much
 * of the data is deliberately uneven: other member names, numbers as text, blank strings and wrong
 * types, for which the readers fall back to a further name or a default. Access tokens get a test
 * of their own, as they must not reach printed text.
 */
#include "models/AccountModels.h"
#include "models/Announcement.h"
#include "models/HostConfig.h"

#include "JsonFixture.h"

#include <QtTest>

using namespace tavik;
using tavik::test::j;

class TestAccountModels : public QObject {
    Q_OBJECT
private slots:
    void sessionFromNestedUser()
    {
        // The "session" wrapper is opened first. user_name is blank rather than missing, and a
        // blank must not stop the search for a name, so the nickname inside "user" is used.
        const UserSession s = readUserSession(j("{'session':{'logged_in':true,'user_name':'','uid':1024,'sex':1,"
                                                "'user':{'nickname':'小明','access_token':'inner','face':'http://a/p.png'}}}"));
        QVERIFY(s.loggedIn);
        QCOMPARE(s.displayName, QStringLiteral("小明"));
        // The id arrives as the number 1024 and is kept as text.
        QCOMPARE(s.userId, QStringLiteral("1024"));
        QCOMPARE(s.avatar, QStringLiteral("http://a/p.png"));
        QCOMPARE(s.accessToken, QString()); // never read from "user"
        QCOMPARE(s.sex, qint64(0));         // "user" exists and has no sex
    }

    void sessionReadsItsOwnFields()
    {
        // The same reader without a wrapper and without "user": the members are taken from the top
        // level, and the texts '1' and '2' count as true and 2.
        const UserSession s = readUserSession(j("{'logged_in':'1','user_id':'u1','email':'a@b.c','token':'tok',"
                                                "'gender':'2','login_type':' password ','reg_time':'2024-01-01',"
                                                "'vips':['x',null,{'vip_channel':-1,'vip_expired_at':'2030-01-01'},{'channel':'3'}]}"));
        QVERIFY(s.loggedIn);
        // No account name is given, so the email stands in for it.
        QCOMPARE(s.account, QStringLiteral("a@b.c"));
        QCOMPARE(s.email, QStringLiteral("a@b.c"));
        QCOMPARE(s.accessToken, QStringLiteral("tok"));
        QCOMPARE(s.sex, qint64(2));
        QCOMPARE(s.loginType, QStringLiteral("password"));
        QCOMPARE(s.createdAt, QStringLiteral("2024-01-01"));
        // The text and the null are skipped, which leaves two of the four entries, in their order.
        QCOMPARE(s.vips.size(), 2);
        // A negative channel is kept as it is; it is neither clamped nor treated as missing.
        QCOMPARE(s.vips[0].channel, qint64(-1));
        QCOMPARE(s.vips[0].expiresAt, QStringLiteral("2030-01-01"));
        QCOMPARE(s.vips[1].channel, qint64(3));
        QCOMPARE(s.vips[1].expiresAt, QString());
    }

    void malformedSessions_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::newRow("array") << j("[1,2]");
        QTest::newRow("empty object") << j("{}");
        QTest::newRow("session is text") << j("{'session':'x'}");
        QTest::newRow("wrong types") << j("{'logged_in':[1],'user':[],'vips':{'a':1}}");
        QTest::newRow("null") << Json();
    }
    void malformedSessions()
    {
        QFETCH(Json, reply);
        // A reply of the wrong shape gives the same value as no session at all. It neither throws
        // nor leaves a half-filled session.
        QCOMPARE(readUserSession(reply), emptyUserSession());
    }

    void tokenNeverPrinted()
    {
        UserSession s;
        s.loggedIn = true;
        s.userId = QStringLiteral("42");
        s.accessToken = QStringLiteral("secret-token-123");
        QString printed;
        // The QDebug object is a temporary, destroyed at the end of this statement, so its text
        // has reached the string before the checks read it.
        QDebug(&printed) << s;
        QVERIFY(!printed.contains(s.accessToken));
        QVERIFY(!s.toDebugText().contains(s.accessToken));
        QVERIFY(printed.contains(QStringLiteral("<hidden>")));
        // The id stays readable, so a printed session can still be told from others.
        QVERIFY(printed.contains(QStringLiteral("42")));
        // Not reachable through the type's properties either.
        QCOMPARE(UserSession::staticMetaObject.indexOfProperty("accessToken"), -1);
    }

    void vipPlan()
    {
        const VipPlan p = readVipPlan(j("{'vip_id':'7','name':'月卡','price':'30','cid':2,'faceValue':1,'unit':2,'status':1}"));
        QCOMPARE(p.id, qint64(7));
        QCOMPARE(p.title, QStringLiteral("月卡"));
        QCOMPARE(p.price, qint64(30));
        // The object names no channel. A plan then gets this default, while a record in the next
        // test gets a different one, 全频道.
        QCOMPARE(p.channelName, QStringLiteral("全站"));
        QCOMPARE(p.channelId, qint64(2));
        QCOMPARE(p.faceValue, qint64(1));
        QCOMPARE(p.status, qint64(1));
        // A list instead of an object gives the default plan.
        QCOMPARE(readVipPlan(j("[]")), VipPlan());
    }

    void vipRecord_data()
    {
        QTest::addColumn<Json>("object");
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("duration");
        // The unit picks the suffix: 2 gives months and 3 gives years. Without a unit the value
        // counts as days, so 7 becomes 7天.
        QTest::newRow("months") << j("{'face_value':3,'unit':2,'channel_name':'动漫'}") << "动漫" << "3月";
        QTest::newRow("years") << j("{'value':'1','unit':'3'}") << "全频道" << "1年";
        QTest::newRow("days without unit") << j("{'value':7}") << "全频道" << "7天";
        QTest::newRow("duration text") << j("{'duration':' 永久 '}") << "全频道" << "永久";
        // A blank duration text counts as missing, and there is no value to build one from, so a
        // dash is shown.
        QTest::newRow("nothing") << j("{'duration':''}") << "全频道" << "-";
    }
    void vipRecord()
    {
        QFETCH(Json, object);
        QFETCH(QString, channel);
        QFETCH(QString, duration);
        const VipRecord r = readVipRecord(object);
        QCOMPARE(r.channelName, channel);
        QCOMPARE(r.durationText, duration);
        // No row carries a purchase time, so the dash is expected in each.
        QCOMPARE(r.purchasedAt, QStringLiteral("-"));
    }

    void paymentOrderUnwrapsTwice_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("orderNo");
        QTest::newRow("twice") << j("{'data':{'data':{'orderNo':'A1','pay_url':'weixin://x'}}}") << "A1";
        QTest::newRow("once") << j("{'data':{'order_no':'A2','pay_url':'weixin://x'}}") << "A2";
        QTest::newRow("plain") << j("{'order':'A3','pay_url':'weixin://x'}") << "A3";
        // After two "data" steps the reader stands on the object with A4. It must stop there and
        // not go on to the third level, where 'deep' would be found.
        QTest::newRow("three levels stop at two")
            << j("{'data':{'data':{'data':{'order':'deep'},'order':'A4','pay_url':'weixin://x'}}}") << "A4";
    }
    void paymentOrderUnwrapsTwice()
    {
        QFETCH(Json, reply);
        QFETCH(QString, orderNo);
        const PaymentOrder o = readPaymentOrder(reply);
        QCOMPARE(o.orderNo, orderNo);
        QCOMPARE(o.qrContent, QStringLiteral("weixin://x"));
    }

    void orderStatus()
    {
        const OrderStatus s = readOrderStatus(j("{'data':{'state':'paid','msg':'ok','nextPollMs':'2000'}}"));
        QCOMPARE(s.status, QStringLiteral("paid"));
        QCOMPARE(s.message, QStringLiteral("ok"));
        QCOMPARE(s.pollAfterMs, qint64(2000));
        // This is a JSON string, not text to be parsed. With no members to read, the status is
        // pending, so the caller sees an order that is not settled.
        const OrderStatus d = readOrderStatus(Json("text"));
        QCOMPARE(d.status, QStringLiteral("pending"));
        QCOMPARE(d.pollAfterMs, qint64(0));
    }

    void qrTicket_data()
    {
        QTest::addColumn<Json>("reply");
        QTest::addColumn<QString>("qr");
        QTest::addColumn<qint64>("poll");
        // A wait of zero or less would have the caller ask without pause, so 1500 replaces it; a
        // positive wait such as 800 is kept. Without a QR address the session id becomes the QR
        // content.
        QTest::newRow("zero poll") << j("{'qr_login':{'session_id':'s1','poll_after_ms':0}}") << "s1" << qint64(1500);
        // Both an id and an address are present here, and the address wins.
        QTest::newRow("negative poll") << j("{'uuid':'s2','poll_after_ms':-3,'qr_url':'https://q'}") << "https://q" << qint64(1500);
        QTest::newRow("given poll") << j("{'session_id':'s3','poll_after_ms':'800'}") << "s3" << qint64(800);
    }
    void qrTicket()
    {
        QFETCH(Json, reply);
        QFETCH(QString, qr);
        QFETCH(qint64, poll);
        const QrLoginTicket t = readQrLoginTicket(reply);
        QCOMPARE(t.qrContent, qr);
        QCOMPARE(t.pollAfterMs, poll);
        QCOMPARE(t.message, kQrWaitingMessage);
    }

    void qrStatus()
    {
        // A status reply without a wait gives 0, unlike a ticket, which gets 1500. The message is
        // found inside order_status, and the session stays empty.
        const QrLoginStatus none = readQrLoginStatus(j("{'status':'scanned','order_status':{'msg':'已扫码'}}"));
        QCOMPARE(none.status, QStringLiteral("scanned"));
        QCOMPARE(none.message, QStringLiteral("已扫码"));
        QCOMPARE(none.pollAfterMs, qint64(0));
        QVERIFY(!none.session);

        const QrLoginStatus done = readQrLoginStatus(j("{'status':'confirmed','qr_login':{'poll_after_ms':900,'message':'完成'},"
                                                       "'message':'outer','session':{'logged_in':true,'user_id':'9'}}"));
        // Two messages are present; the one inside qr_login goes before the outer one.
        QCOMPARE(done.message, QStringLiteral("完成"));
        QCOMPARE(done.pollAfterMs, qint64(900));
        // The session is optional, so it is checked before the line below reads through it.
        QVERIFY(done.session);
        QCOMPARE(done.session->userId, QStringLiteral("9"));

        // A reply without a status counts as still waiting for the scan.
        QCOMPARE(readQrLoginStatus(j("{}")).status, QStringLiteral("polling"));
    }

    void captcha()
    {
        const Captcha c = readCaptcha(j("{'captcha_uuid':'u','imageBase64':'data:image/png;base64,AAA'}"));
        QCOMPARE(c.uuid, QStringLiteral("u"));
        QCOMPARE(c.image, QStringLiteral("data:image/png;base64,AAA"));
    }

    void hostConfigAutoUpdate_data()
    {
        QTest::addColumn<Json>("object");
        QTest::addColumn<bool>("autoUpdate");
        QTest::newRow("missing") << j("{}") << true;
        // Missing and null differ: a missing member takes the default, true, while a null that is
        // present reads as false.
        QTest::newRow("null") << j("{'auto_update':null}") << false;
        QTest::newRow("text 1") << j("{'auto_update':'1'}") << true;
        QTest::newRow("false") << j("{'auto_update':false}") << false;
    }
    void hostConfigAutoUpdate()
    {
        QFETCH(Json, object);
        QFETCH(bool, autoUpdate);
        QCOMPARE(readHostConfig(object).autoUpdate, autoUpdate);
    }

    void hostConfigAndProxy()
    {
        const HostConfig h = readHostConfig(j("{'api_host':' https://api ','theme':'','network_proxy':"
                                              "{'enabled':1,'url':' http://u:p@proxy:8080 ','effective_url':'http://proxy:8080'}}"));
        QCOMPARE(h.apiHost, QStringLiteral("https://api"));
        QCOMPARE(h.language, QStringLiteral("zh-CN"));
        // The theme is present but blank, the language is absent; both get their defaults.
        QCOMPARE(h.theme, QStringLiteral("system"));
        QVERIFY(h.networkProxy.enabled);
        // Only the outer blanks go. The user name and password inside the address are kept.
        QCOMPARE(h.networkProxy.url, QStringLiteral("http://u:p@proxy:8080"));
        QCOMPARE(h.networkProxy.effectiveUrl, QStringLiteral("http://proxy:8080"));
        // A proxy member of the wrong type gives a default proxy and does not spoil the rest of
        // the settings.
        QCOMPARE(readHostConfig(j("{'network_proxy':'x'}")).networkProxy, ProxyConfig());
        QCOMPARE(readHostConfig(j("[]")), defaultHostConfig());
    }

    void proxyToJson()
    {
        ProxyConfig p;
        p.enabled = true;
        p.url = QStringLiteral("  socks5://h:1  ");
        p.effectiveUrl = QStringLiteral("ignored");
        // The whole text is compared, so a further member would fail the test. The address is
        // trimmed on the way out, and effectiveUrl is left out.
        QCOMPARE(QString::fromStdString(proxyConfigToJson(p).dump()),
                 QStringLiteral("{\"enabled\":true,\"url\":\"socks5://h:1\"}"));
    }

    void announcement_data()
    {
        QTest::addColumn<Json>("object");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::newRow("title and content") << j("{'id':1,'title':' 维护 ','content':'<p>今晚</p>'}") << "维护" << "<p>今晚</p>";
        // The title is present but blank, so the name is used instead.
        QTest::newRow("name and desc") << j("{'affiche_id':2,'name':'通知','title':'','desc':'d'}") << "通知" << "d";
        QTest::newRow("nothing") << j("{'notice_id':3}") << "公告" << "";
        QTest::newRow("array") << j("[]") << "公告" << "";
    }
    void announcement()
    {
        QFETCH(Json, object);
        QFETCH(QString, title);
        QFETCH(QString, content);
        const Announcement a = parseAnnouncement(object);
        QCOMPARE(a.title, title);
        QCOMPARE(a.content, content);
    }
};

// No application object is created, so the readers have to work without one.
QTEST_APPLESS_MAIN(TestAccountModels)
#include "tst_account_models.moc"
