// The session actions outside the login dialog: the main shell's start-up
// user refresh with its one retry, and logout.
#include "Facades.h"
#include "FakeClock.h"
#include "SessionActions.h"
#include "TempDataDir.h"
#include "shell/MainShellState.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// The shell runs over a recorded transport, so a scripted reply passes through AuthService and the
// refresh callback into the shell's own state, and the requests can be counted afterwards. Members
// depend on those declared above them: `auth` is built from `recorder`, and `state` is destroyed
// first, while the service its callback refers to still exists.
struct Shell {
    RecordingTransport recorder;
    AuthService auth{recorder.transport()};
    std::shared_ptr<ValueSessionSource> sessions = std::make_shared<ValueSessionSource>();
    std::unique_ptr<MainShellState> state;

    // Replies have to be scripted before this call, because setUp() sets the refresh going.
    void start()
    {
        ShellServices services;
        services.sessions = sessions;
        // The callback keeps `this`, so the Shell must outlive the state it creates.
        services.refreshUserOnStart = [this](MainShellState &shell) { return refreshUserOnStart(shell, auth); };
        state = std::make_unique<MainShellState>(services);
        state->setUp();
    }
    int requests() const { return recorder.count(QStringLiteral("auth.get_user_info")); }
};

// Reads the log afresh on each call, so QTRY_COMPARE can call it repeatedly until the expected
// lines turn up.
QStringList refreshLines(const TempDataDir &data)
{
    QStringList lines;
    for (const QString &line : data.lines(QStringLiteral("app.log"))) {
        // Keeps what follows the first "] ", so "[x] HOME auth.refresh.ok" gives "HOME
        // auth.refresh.ok". A line without that separator gives an empty string, which the prefix
        // check then drops.
        const QString message = line.section(QStringLiteral("] "), 1);
        if (message.startsWith(QStringLiteral("HOME auth.refresh.")))
            lines << message;
    }
    return lines;
}

} // namespace

class TestSessionActions : public QObject {
    Q_OBJECT

private slots:
    void theShellStartsWithARefresh()
    {
        // Declared ahead of the shell, so the data directory and the virtual clock are still there
        // while the shell is destroyed.
        TempDataDir data;
        VirtualTime time;
        Shell shell;
        shell.recorder.reply("auth.get_user_info", Json{{"logged_in", true}, {"user_id", "5"}});
        shell.start();
        // The second line marks the end of the asynchronous refresh, so the session must not be
        // read before it.
        QTRY_COMPARE(refreshLines(data), (QStringList{"HOME auth.refresh.start", "HOME auth.refresh.ok"}));
        const SessionPtr published = shell.auth.session();
        QVERIFY(published->loggedIn);
        QCOMPARE(shell.state->controller()->state().session(), published);
        shell.state->tearDown();
    }

    // The first failure comes at start. At 29999 ms there is still one request, the next
    // millisecond completes the 30 s and sends the second, and another 120 s add none.
    void failingTwiceRetriesOnceThirtySecondsLater()
    {
        TempDataDir data;
        VirtualTime time;
        Shell shell;
        const AppError down(QStringLiteral("Rust bridge 请求失败"), QStringLiteral("auth.get_user_info: 服务不可用"));
        shell.recorder.fail("auth.get_user_info", down);
        shell.recorder.fail("auth.get_user_info", down);
        // An ignored message covers one occurrence and must be announced before it is logged, so
        // the second attempt needs its own call below.
        QTest::ignoreMessage(QtDebugMsg, "auth get user info failed: Rust bridge 请求失败: auth.get_user_info: 服务不可用");
        shell.start();
        const QString error = QStringLiteral("HOME auth.refresh.error ") + down.toString();
        QTRY_COMPARE(refreshLines(data), (QStringList{"HOME auth.refresh.start", error}));
        // The retry has to be waiting before the clock moves, or the time would pass with no timer
        // to fire.
        QVERIFY(shell.state->userRefreshRetryScheduled());

        time.advance(29999ms);
        QCOMPARE(shell.requests(), 1);
        QTest::ignoreMessage(QtDebugMsg, "auth get user info failed: Rust bridge 请求失败: auth.get_user_info: 服务不可用");
        time.advance(1ms);
        QTRY_COMPARE(refreshLines(data).size(), 4);
        QCOMPARE(refreshLines(data).last(), error);
        time.advance(120s);
        // Lets events already queued run, so a third request would show in the count.
        QTest::qWait(0);
        QCOMPARE(shell.requests(), 2);
        // The shell still shows the viewer as signed out.
        QVERIFY(!shell.state->controller()->state().session() || !shell.state->controller()->state().session()->loggedIn);
        shell.state->tearDown();
    }

    void aRetryAfterTheShellWentDoesNothing()
    {
        TempDataDir data;
        VirtualTime time;
        Shell shell;
        shell.recorder.fail("auth.get_user_info", AppError(QStringLiteral("离线")));
        QTest::ignoreMessage(QtDebugMsg, "auth get user info failed: 离线");
        shell.start();
        QTRY_VERIFY(shell.state->userRefreshRetryScheduled());
        shell.state->tearDown();
        // Twice the retry delay, so a retry that survived tearDown() would have come due.
        time.advance(60s);
        QTest::qWait(0);
        QCOMPARE(shell.requests(), 1);
    }

    void logoutSignsOut()
    {
        Facades f;
        f.recorder.reply("auth.login_password", Json{{"logged_in", true}, {"user_id", "1"}});
        awaitTask(f.auth.submitPasswordLogin(QStringLiteral("a"), QStringLiteral("b"), true));
        QVERIFY(f.auth.session()->loggedIn);
        QList<SessionPtr> handed;
        int closed = 0;
        // The task clears the service's session, hands the empty session to the first callback and
        // calls the second; each callback runs once.
        awaitTask(logout([&](SessionPtr s) { handed << s; }, [&] { ++closed; }, f.auth));
        QCOMPARE(f.auth.session(), emptySession());
        QCOMPARE(handed, QList<SessionPtr>{emptySession()});
        QCOMPARE(closed, 1);
        // Looking at the last request also shows that nothing is sent after the logout.
        QCOMPARE(f.recorder.sent().back().command, QStringLiteral("auth.logout"));
        QCOMPARE(f.recorder.sent().back().payload, QStringLiteral("{}"));
    }

    void aFailedLogoutStillSignsOutAndPassesTheFailureOn()
    {
        Facades f;
        f.recorder.reply("auth.login_password", Json{{"logged_in", true}, {"user_id", "1"}});
        awaitTask(f.auth.submitPasswordLogin(QStringLiteral("a"), QStringLiteral("b"), true));
        f.recorder.fail("auth.logout", AppError(QStringLiteral("网络不可用")));
        int handed = 0;
        int closed = 0;
        // failureOf() returns the error that leaves the task. The local session is emptied even
        // so, but neither callback runs, so a caller has to handle the failure itself.
        const std::optional<AppError> failure =
            failureOf(logout([&](SessionPtr) { ++handed; }, [&] { ++closed; }, f.auth));
        QVERIFY(failure);
        QCOMPARE(failure->message(), QStringLiteral("网络不可用"));
        QCOMPARE(f.auth.session(), emptySession());
        QCOMPARE(handed, 0);
        QCOMPARE(closed, 0);
    }
};

QTEST_GUILESS_MAIN(TestSessionActions)
#include "tst_session_actions.moc"
