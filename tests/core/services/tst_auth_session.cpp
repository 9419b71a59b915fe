// The observable current session of the account facade: which replies
// publish, which publishes notify, and that nothing secret is logged.
#include "Facades.h"
#include "TempDataDir.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QtTest>

using namespace tavik;
using namespace tavik::test;

namespace {

// Builds a login reply with the session nested under "session". The token contains the word
// SECRET, which secretsNeverReachALog searches for; a value that must stay out of the logs is only
// covered there if it carries the same word.
Json signedIn(const char *userId)
{
    return Json{{"session", Json{{"logged_in", true}, {"user_id", userId}, {"access_token", "tok-SECRET-1"}}}};
}

// Shared between captureMessage and secretsNeverReachALog. It is global because a Qt message
// handler is a plain function pointer and cannot carry state of its own.
QStringList g_messages;

// While installed, this handler takes the place of the previous one, so messages are collected
// here and not printed. The category goes in front of the text, so both are searched.
void captureMessage(QtMsgType, const QMessageLogContext &context, const QString &text)
{
    g_messages.append(QString::fromUtf8(context.category ? context.category : "") + QLatin1Char(' ') + text);
}

} // namespace

// Each test builds its own Facades, scripts replies on the recorder, runs an account operation to
// its end with awaitTask and then checks the session and the number of sessionChanged signals. Spy
// counts add up within a test, so each expected size includes the earlier changes. Comparing two
// SessionPtr values tests identity, while comparing what they point to tests the values; many
// checks here depend on that difference.
class TestAuthSession : public QObject {
    Q_OBJECT

private slots:
    void startsEmpty();
    void everyReadSessionNotifies();
    void nonObjectUserInfoIsTheEmptySession();
    void publishingTheSharedEmptySessionTwiceIsNoChange();
    void loginsPublishWhateverTheyRead();
    void failedCommandsPublishNothing();
    void endSessionSignsOutEvenOnFailure();
    void qrLoginLeavesTheSessionAlone();
    void secretsNeverReachALog();
};

void TestAuthSession::startsEmpty()
{
    Facades f;
    QCOMPARE(f.auth.session(), emptySession());
    // The fresh session is the shared empty object itself, not an equal copy. Later tests rely on
    // this identity to tell "still empty" from "changed".
    QCOMPARE(f.auth.session().get(), &emptyUserSession());
    QVERIFY(!f.auth.session()->loggedIn);
}

void TestAuthSession::everyReadSessionNotifies()
{
    Facades f;
    QSignalSpy changed(&f.auth, &AuthService::sessionChanged);
    const Json reply = Json{{"logged_in", true}, {"user_id", 7}, {"user_name", "小明"}};
    // The same reply is queued twice because each refresh takes one entry from the command's
    // queue.
    f.recorder.reply("auth.get_user_info", reply);
    f.recorder.reply("auth.get_user_info", reply);

    const SessionPtr first = awaitTask(f.auth.refreshUserInfo());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.auth.session(), first);
    // The reply holds the number 7, and the session keeps it as text.
    QCOMPARE(first->userId, QStringLiteral("7"));

    // Equal values, yet a new session.
    const SessionPtr second = awaitTask(f.auth.refreshUserInfo());
    QCOMPARE(changed.size(), 2);
    QCOMPARE(*second, *first);
    QVERIFY(second != first);
    QCOMPARE(f.auth.session(), second);
}

void TestAuthSession::nonObjectUserInfoIsTheEmptySession()
{
    Facades f;
    QSignalSpy changed(&f.auth, &AuthService::sessionChanged);
    f.recorder.reply("auth.get_user_info", Json::array());
    QCOMPARE(awaitTask(f.auth.refreshUserInfo()), emptySession());
    QCOMPARE(changed.size(), 0); // empty replaced by the same empty

    // A real session has to be current first, otherwise the next empty one would replace itself
    // and the spy could not show that a change was published.
    f.auth.publishSession(std::make_shared<const UserSession>(UserSession{true, QStringLiteral("1")}));
    QCOMPARE(changed.size(), 1);
    // A text reply, like the array above, gives the shared empty session; this time it replaces
    // user 1, so the count goes from 1 to 2.
    f.recorder.reply("auth.get_user_info", Json("not signed in"));
    QCOMPARE(awaitTask(f.auth.refreshUserInfo()), emptySession());
    QCOMPARE(changed.size(), 2);
    QCOMPARE(f.auth.session(), emptySession());

    // An object reply always gives a new session, even an all-empty one.
    f.recorder.reply("auth.get_user_info", Json::object());
    const SessionPtr read = awaitTask(f.auth.refreshUserInfo());
    QVERIFY(read != emptySession());
    QCOMPARE(*read, emptyUserSession());
    QCOMPARE(changed.size(), 3);
}

void TestAuthSession::publishingTheSharedEmptySessionTwiceIsNoChange()
{
    Facades f;
    QSignalSpy changed(&f.auth, &AuthService::sessionChanged);
    f.auth.publishSession(emptySession());
    // The shared empty session is recognised in all three forms: as its pointer, as a reference to
    // the shared object, and as a null pointer, which stands for it. None of them notifies while
    // it is already current.
    f.auth.publishSession(emptyUserSession());
    f.auth.publishSession(SessionPtr());
    QCOMPARE(changed.size(), 0);
    // A copy of the empty values is a session of its own.
    const UserSession copy = emptyUserSession();
    f.auth.publishSession(copy);
    QCOMPARE(changed.size(), 1);
    // Going back from the copy to the shared object counts as a change although the values are
    // equal, so the count reaches 2.
    f.auth.publishSession(emptyUserSession());
    QCOMPARE(changed.size(), 2);
    QCOMPARE(f.auth.session(), emptySession());
}

void TestAuthSession::loginsPublishWhateverTheyRead()
{
    Facades f;
    QSignalSpy changed(&f.auth, &AuthService::sessionChanged);
    f.recorder.reply("auth.login_password", signedIn("1024"));
    const SessionPtr session =
        awaitTask(f.auth.submitPasswordLogin(QStringLiteral("alice"), QStringLiteral("pw"), true));
    QCOMPARE(changed.size(), 1);
    // The caller receives the very object that was published, not a second parse of the reply.
    QCOMPARE(f.auth.session(), session);
    QVERIFY(session->loggedIn);
    QCOMPARE(session->userId, QStringLiteral("1024"));
    QCOMPARE(session->accessToken, QStringLiteral("tok-SECRET-1"));

    // A reply that is not an object signs the viewer out.
    f.recorder.reply("auth.login_code", Json(true));
    QCOMPARE(awaitTask(f.auth.submitCodeLogin(QStringLiteral("a@b.cn"), QStringLiteral("1"))), emptySession());
    QCOMPARE(changed.size(), 2);
    QCOMPARE(f.auth.session(), emptySession());

    // Without a "session" member the reply itself is the session.
    f.recorder.reply("auth.login_code", Json{{"logged_in", 1}, {"uid", "88"}});
    // The id is taken from "uid" here, as the reply has no "user_id".
    QCOMPARE(awaitTask(f.auth.submitCodeLogin(QStringLiteral("a@b.cn"), QStringLiteral("1")))->userId,
             QStringLiteral("88"));
    QCOMPARE(changed.size(), 3);
}

void TestAuthSession::failedCommandsPublishNothing()
{
    Facades f;
    // Published before the spy exists, so the spy starts at 0 and any signal it sees would come
    // from a failed command.
    f.auth.publishSession(UserSession{true, QStringLiteral("5")});
    const SessionPtr before = f.auth.session();
    QSignalSpy changed(&f.auth, &AuthService::sessionChanged);
    const AppError refused(QStringLiteral("登录失败"), QStringLiteral("auth.login_password: 密码错误"));
    f.recorder.fail("auth.login_password", refused);
    f.recorder.fail("auth.get_user_info", AppError(QStringLiteral("x")));
    // The whole error is compared, so message and detail must both reach the caller unchanged.
    QCOMPARE(failureOf(f.auth.submitPasswordLogin(QStringLiteral("a"), QStringLiteral("b"), false)), refused);
    QVERIFY(failureOf(f.auth.refreshUserInfo()));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(f.auth.session(), before);
}

void TestAuthSession::endSessionSignsOutEvenOnFailure()
{
    Facades f;
    QSignalSpy changed(&f.auth, &AuthService::sessionChanged);
    f.auth.publishSession(UserSession{true, QStringLiteral("5")});
    // No reply is scripted for the logout, so the recorder answers with its default empty object.
    // The two signals counted below are the publish above and this sign-out.
    awaitTask(f.auth.endSession());
    QCOMPARE(f.auth.session(), emptySession());
    QCOMPARE(changed.size(), 2);

    f.auth.publishSession(UserSession{true, QStringLiteral("6")});
    const AppError down(QStringLiteral("服务暂不可用"), QStringLiteral("auth.logout: timeout"));
    f.recorder.fail("auth.logout", down);
    // The caller still gets the error, but the session is already empty afterwards. The publish
    // and the sign-out add two signals, from 2 to 4.
    QCOMPARE(failureOf(f.auth.endSession()), down);
    QCOMPARE(f.auth.session(), emptySession());
    QCOMPARE(changed.size(), 4);

    // Already signed out: the empty session replaces itself, no notification.
    awaitTask(f.auth.endSession());
    QCOMPARE(changed.size(), 4);
}

void TestAuthSession::qrLoginLeavesTheSessionAlone()
{
    Facades f;
    QSignalSpy changed(&f.auth, &AuthService::sessionChanged);
    f.recorder.reply("auth.start_qr_login",
                     Json{{"status", "confirmed"}, {"session", Json{{"logged_in", true}, {"user_id", "9"}}}});
    const QrLoginStatus status = awaitTask(f.auth.checkQrLogin(QStringLiteral("s")));
    // The confirmed session travels only in the returned status. Checking the QR login does not
    // publish it, so the spy stays at 0 and the current session stays empty.
    QVERIFY(status.session);
    QCOMPARE(status.session->userId, QStringLiteral("9"));
    QCOMPARE(changed.size(), 0);
    QCOMPARE(f.auth.session(), emptySession());
}

void TestAuthSession::secretsNeverReachALog()
{
    // Lives outside the inner block because its files are read after the facades are gone.
    TempDataDir data;
    // Debug output is switched on so that the least important messages are searched too. Filter
    // rules apply to the whole process and are reset below.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
    g_messages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    {
        // The block ends while the handler is still installed, so messages written during the
        // facades' destruction are captured as well.
        Facades f;
        f.recorder.reply("auth.login_password", signedIn("1"));
        f.recorder.reply("auth.login_code", signedIn("1"));
        f.recorder.fail("auth.register", AppError(QStringLiteral("注册失败")));
        awaitTask(f.auth.submitPasswordLogin(QStringLiteral("alice"), QStringLiteral("pw-SECRET-2"), true));
        awaitTask(f.auth.submitCodeLogin(QStringLiteral("a@b.cn"), QStringLiteral("code-SECRET-3")));
        awaitTask(f.auth.requestVerificationCode(QStringLiteral("login"), QStringLiteral("a@b.cn"), {}, {}));
        // The register command is scripted to fail, which takes the error path with a code and a
        // password in hand. Each secret has its own number, so a leaked one can be traced to its
        // call.
        failureOf(f.auth.submitRegistration(QStringLiteral("n"), QStringLiteral("a@b.cn"), QStringLiteral("code-SECRET-4"),
                                            QStringLiteral("pw-SECRET-5")));
        awaitTask(f.auth.endSession());
    }
    // Handler and filter rules are restored before the check, because a failing QVERIFY returns
    // from the function at once.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    QByteArray logs = g_messages.join(QLatin1Char('\n')).toUtf8();
    const QDir dir(data.dataDir());
    // Files written to the data directory are searched together with the captured messages, since
    // a log may go to disk without passing the handler.
    for (const QString &name : dir.entryList(QDir::Files))
        logs += data.read(name);
    QVERIFY(!logs.contains("SECRET"));
}

QTEST_GUILESS_MAIN(TestAuthSession)
#include "tst_auth_session.moc"
