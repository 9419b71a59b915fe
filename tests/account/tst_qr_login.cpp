// The QR-code sign-in's ticket and polling: its delays, the end states,
// hiding the panel, late replies and the rate-limit text.
#include "Facades.h"
#include "FakeClock.h"
#include "LoginDialogState.h"
#include "QrLoginPanelState.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

Json ticket(const char *sessionId, int pollAfterMs = 0)
{
    Json t{{"session_id", sessionId}, {"qr_content", std::string("tavik://qr-login?session=") + sessionId},
           {"message", "二维码已生成，等待扫码"}};
    // A delay of 0 leaves the field out altogether, which lets the tests see what the panel does
    // when a ticket names no delay.
    if (pollAfterMs)
        t["poll_after_ms"] = pollAfterMs;
    return Json{{"qr_login", t}};
}

Json status(const char *name, const char *message, int pollAfterMs = 0)
{
    // Unlike the ticket, a status always carries the delay field, even when it is 0. The panel
    // must treat 0 as no delay given and use its own, not poll again at once.
    return Json{{"status", name}, {"qr_login", Json{{"message", message}, {"poll_after_ms", pollAfterMs}}}};
}

// The dialog and the panel share one auth over one recorder, so a test can follow a sign-in from
// the request to the session handed over. The members are built in this order, which lets the
// later ones rely on the earlier.
struct Panel {
    RecordingTransport recorder;
    AuthService auth{recorder.transport()};
    LoginDialogState dialog{LoginApi(auth)};
    QrLoginPanelState qr{auth};
    QList<SessionPtr> handed;
    int closed = 0;

    Panel()
    {
        dialog.setUp();
        // Handed sessions and closings are only collected here. A test can then check that a
        // sign-in gives exactly one of each.
        dialog.setOnSession([this](SessionPtr s) { handed << s; });
        dialog.setCloser([this] { ++closed; });
        qr.setDialogState(&dialog);
    }
    int sent(const QString &command) const { return recorder.count(command); }
    int polls() const { return sent(QStringLiteral("auth.start_qr_login")); }
    // Shows the panel and waits for its ticket.
    void show()
    {
        qr.setShown(true);
        // Loading ends for a refused ticket as well as for a good one, so this wait suits both. It
        // runs the real event loop while the polling timers stay on the virtual clock.
        QTRY_VERIFY(!qr.loading());
    }
};

} // namespace

class TestQrLogin : public QObject {
    Q_OBJECT

private slots:
    void waitingScannedThenSignedIn()
    {
        VirtualTime time;
        Panel p;
        p.recorder.reply("auth.get_qr_code", ticket("s1"));
        // The scripted replies are used up in order, one for each poll: waiting, scanned, signed
        // in.
        p.recorder.reply("auth.start_qr_login", status("waiting", "等待扫码"));
        p.recorder.reply("auth.start_qr_login", status("scanned", "已扫码，请在手机上确认登录", 1500));
        Json done = status("logged_in", "登录成功");
        done["session"] = Json{{"logged_in", true}, {"user_id", "10086"}, {"user_name", "演示用户"}};
        p.recorder.reply("auth.start_qr_login", done);
        p.show();
        QCOMPARE(p.qr.qrContent(), QStringLiteral("tavik://qr-login?session=s1"));
        QCOMPARE(p.qr.statusLine(), QStringLiteral("二维码已生成，等待扫码"));

        // A ticket without a delay: the first poll after 1500 ms.
        time.advance(1499ms);
        QCOMPARE(p.polls(), 0);
        time.advance(1ms);
        // The wait is needed before the clock moves on. The next poll is timed from this reply, so
        // time advanced before it arrives would not count towards the 1200 ms.
        QTRY_COMPARE(p.qr.statusLine(), QStringLiteral("等待扫码"));
        // A reply without a delay: the next after 1200 ms.
        time.advance(1199ms);
        QCOMPARE(p.polls(), 1);
        time.advance(1ms);
        QTRY_COMPARE(p.qr.statusLine(), QStringLiteral("已扫码，请在手机上确认登录"));
        // The scanned reply named 1500 ms itself, so its value replaces the 1200 ms used before.
        time.advance(1500ms);
        QTRY_COMPARE(p.handed.size(), 1);
        QVERIFY(p.handed[0]->loggedIn);
        QCOMPARE(p.auth.session(), p.handed[0]);
        QCOMPARE(p.closed, 1);
        QVERIFY(p.qr.isDone());
        // The last reply brought its session with it, so the user is not asked for separately.
        QCOMPARE(p.sent(QStringLiteral("auth.get_user_info")), 0);
        // Signed in: going away gives nothing back.
        p.qr.setShown(false);
        QCOMPARE(p.sent(QStringLiteral("auth.cancel_qr_login")), 0);
    }

    void aVeryShortDelayIsStretchedToTheFloor()
    {
        VirtualTime time;
        Panel p;
        p.recorder.reply("auth.get_qr_code", ticket("s1", 1));
        // The default reply answers every later poll, so the polling would go on for as long as
        // the panel is shown; hiding it at the end stops that.
        p.recorder.setDefaultReply(status("waiting", "等待扫码", 1));
        p.show();
        // Both the ticket and the replies ask for 1 ms, but the panel waits at least 800 ms. The
        // checks at 799 and 800 place the floor exactly, for the first poll and for the next.
        time.advance(799ms);
        QCOMPARE(p.polls(), 0);
        time.advance(1ms);
        QTRY_COMPARE(p.polls(), 1);
        // The request is counted when it is sent, before its reply. The clock may move only once
        // the next poll is pending, or the 799 ms would pass with no timer running.
        QTRY_VERIFY(p.qr.hasPendingPoll());
        time.advance(799ms);
        QCOMPARE(p.polls(), 1);
        time.advance(1ms);
        QTRY_COMPARE(p.polls(), 2);
        p.qr.setShown(false);
    }

    void signedInWithoutASessionAsksForTheUser_data()
    {
        QTest::addColumn<bool>("userSignedIn");
        QTest::newRow("the user is signed in") << true;
        QTest::newRow("no session at all") << false;
    }

    void signedInWithoutASessionAsksForTheUser()
    {
        QFETCH(bool, userSignedIn);
        VirtualTime time;
        Panel p;
        p.recorder.reply("auth.get_qr_code", ticket("s1"));
        // The status says signed in but brings no session. The panel then has to ask for the user,
        // and that answer decides between handing over a session and showing an error.
        p.recorder.reply("auth.start_qr_login", status("logged_in", "登录成功"));
        p.recorder.reply("auth.get_user_info", Json{{"logged_in", userSignedIn}, {"user_id", "5"}});
        p.show();
        time.advance(1500ms);
        QTRY_COMPARE(p.sent(QStringLiteral("auth.get_user_info")), 1);
        if (userSignedIn) {
            QTRY_COMPARE(p.handed.size(), 1);
            QCOMPARE(p.handed[0]->userId, QStringLiteral("5"));
        } else {
            QTRY_COMPARE(p.qr.statusLine(), QStringLiteral("二维码登录未返回有效会话"));
            QVERIFY(!p.qr.hasPendingPoll());
            // Ten seconds is far longer than the usual delays. The count must stay at 1, the poll
            // that reported the sign-in, because an answer without a session ends the polling.
            time.advance(10s);
            QTest::qWait(0);
            QCOMPARE(p.polls(), 1);
            QVERIFY(p.handed.isEmpty());
        }
        p.qr.setShown(false);
    }

    void expiredAndCancelledStopPolling_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("expired") << "expired" << "二维码已过期，请刷新";
        QTest::newRow("cancelled") << "cancelled" << "二维码已取消";
    }

    void expiredAndCancelledStopPolling()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        VirtualTime time;
        Panel p;
        p.recorder.reply("auth.get_qr_code", ticket("s1"));
        // The reply still names a delay of 1500 ms, so a poll would follow if the panel looked
        // only at that; the end state has to win. The temporary byte arrays live until the whole
        // statement is done, so their pointers stay valid while the reply is built.
        p.recorder.reply("auth.start_qr_login", status(name.toUtf8().constData(), message.toUtf8().constData(), 1500));
        p.show();
        time.advance(1500ms);
        QTRY_COMPARE(p.qr.statusLine(), message);
        QVERIFY(!p.qr.hasPendingPoll());
        QVERIFY(!p.qr.failed()); // the code stays, without the refresh control
        time.advance(30s);
        QTest::qWait(0);
        QCOMPARE(p.polls(), 1);
        p.qr.setShown(false);
    }

    void aFailedPollIsRepeatedAfter1500ms()
    {
        VirtualTime time;
        Panel p;
        // The ticket asks for 3000 ms and the default reply for 5000. Neither equals the 1500 ms
        // expected after a failure, so the retry delay cannot be mistaken for one of them.
        p.recorder.reply("auth.get_qr_code", ticket("s1", 3000));
        p.recorder.fail("auth.start_qr_login", AppError(QStringLiteral("网络不可用")));
        p.recorder.setDefaultReply(status("waiting", "等待扫码", 5000));
        p.show();
        time.advance(3000ms);
        QTRY_COMPARE(p.qr.statusLine(), QStringLiteral("网络不可用"));
        QTRY_VERIFY(p.qr.hasPendingPoll());
        time.advance(1499ms);
        QCOMPARE(p.polls(), 1);
        time.advance(1ms);
        QTRY_COMPARE(p.polls(), 2);
        p.qr.setShown(false);
    }

    void hidingGivesTheTicketBackAndDropsLateReplies()
    {
        VirtualTime time;
        Panel p;
        // The session id has blanks around it, and the cancel request below must carry it without
        // them.
        p.recorder.reply("auth.get_qr_code", ticket(" s1 "));
        p.recorder.setDefaultReply(status("waiting", "等待扫码", 1500));
        p.show();
        // The clock fires the poll, but no event loop runs before the panel is hidden, so its
        // reply is still outstanding at that moment.
        time.advance(1500ms); // a poll is on its way
        QCOMPARE(p.polls(), 1);
        p.qr.setShown(false); // the register view
        QCOMPARE(p.sent(QStringLiteral("auth.cancel_qr_login")), 1);
        QCOMPARE(p.recorder.sent().back().payload, QStringLiteral("{\"session_id\":\"s1\"}"));
        // This is a wait in real time: the virtual clock moves timers only, and the late reply
        // needs the event loop to come in. It must not start another poll.
        QTest::qWait(20); // the late poll reply arrives
        QVERIFY(!p.qr.hasPendingPoll());
        time.advance(10s);
        QTest::qWait(0);
        QCOMPARE(p.polls(), 1);

        // Back to the login view: a new ticket.
        p.recorder.reply("auth.get_qr_code", ticket("s2"));
        p.show();
        QCOMPARE(p.qr.ticket()->sessionId, QStringLiteral("s2"));
        QCOMPARE(p.sent(QStringLiteral("auth.get_qr_code")), 2);
        p.qr.setShown(false);
    }

    void aTicketArrivingAfterThePanelWentIsCancelled()
    {
        VirtualTime time;
        Panel p;
        p.recorder.reply("auth.get_qr_code", ticket("late"));
        p.qr.setShown(true);
        p.qr.setShown(false); // before the ticket arrives
        // No session id is known yet, so there is nothing to cancel at this point. The request
        // follows once the ticket has arrived, so that it is not left open on the service.
        QCOMPARE(p.sent(QStringLiteral("auth.cancel_qr_login")), 0);
        QTRY_COMPARE(p.sent(QStringLiteral("auth.cancel_qr_login")), 1);
        QCOMPARE(p.recorder.sent().back().payload, QStringLiteral("{\"session_id\":\"late\"}"));
        time.advance(10s);
        QTest::qWait(0);
        QCOMPARE(p.polls(), 0);
    }

    void aTicketWithoutASessionIdIsShownButNeverPolled()
    {
        VirtualTime time;
        Panel p;
        // The ticket is written out by hand because the helper always adds a session id. Without
        // one there is nothing to poll or to give back, but the code can still be shown.
        p.recorder.reply("auth.get_qr_code", Json{{"qr_login", Json{{"qr_content", "tavik://x"}}}});
        p.show();
        QCOMPARE(p.qr.qrContent(), QStringLiteral("tavik://x"));
        QVERIFY(!p.qr.hasPendingPoll());
        time.advance(10s);
        p.qr.setShown(false);
        QTest::qWait(0);
        QCOMPARE(p.polls(), 0);
        QCOMPARE(p.sent(QStringLiteral("auth.cancel_qr_login")), 0);
    }

    void aRefusedTicketShowsTheRefreshControl()
    {
        VirtualTime time;
        Panel p;
        // The text speaks of the code, of frequency and of trying later, so it counts as a rate
        // limit and the panel shows its own fixed wording instead.
        p.recorder.fail("auth.get_qr_code", AppError(QStringLiteral("二维码生成过于频繁，请稍后再试")));
        p.show();
        QVERIFY(p.qr.failed());
        QCOMPARE(p.qr.statusLine(), QStringLiteral("二维码生成频繁，请稍后手动刷新"));
        p.recorder.reply("auth.get_qr_code", ticket("s3"));
        // The panel stays visible, so the refresh alone has to fetch the new ticket. It sets
        // loading at once, and success clears the failed state.
        p.qr.refreshQrCode();
        QVERIFY(p.qr.loading());
        QTRY_VERIFY(!p.qr.loading());
        QVERIFY(!p.qr.failed());
        QCOMPARE(p.qr.ticket()->sessionId, QStringLiteral("s3"));
        p.qr.setShown(false);
    }

    // A text counts as limited only if it has "二维码", "稍后" and one of "频繁" or "超频". The first two
    // rows cover both frequency words, and each of the others lacks exactly one part.
    void rateLimitTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("limited");
        QTest::newRow("频繁") << " 二维码生成频繁，请稍后再试 " << true;
        QTest::newRow("超频") << "二维码请求超频，稍后重试" << true;
        QTest::newRow("no 稍后") << "二维码生成频繁" << false;
        QTest::newRow("no 二维码") << "请求频繁，请稍后" << false;
        QTest::newRow("no frequency word") << "二维码已过期，请稍后刷新" << false;
    }

    void rateLimitTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, limited);
        QCOMPARE(isQrRateLimited(text), limited);
    }
};

QTEST_GUILESS_MAIN(TestQrLogin)
#include "tst_qr_login.moc"
