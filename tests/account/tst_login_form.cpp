// The login dialog's form model: every field check in its order, the
// requests the forms send, and how the model settles after each reply.
#include "Facades.h"
#include "FakeClock.h"
#include "LoginFormModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// The members depend on each other from top to bottom: auth takes its transport from recorder, and
// model talks to auth. C++ builds them in this order and destroys them in reverse, so moving one
// up would make its initialiser use an object that does not exist yet.
struct Form {
    RecordingTransport recorder;
    AuthService auth{recorder.transport()};
    LoginFormModel model{LoginApi(auth)};
};

// The session sits under a "session" key here, while the code login test replies with the same
// fields at the top level. Both shapes have to end in a signed-in session.
Json signedInReply(const char *userId)
{
    return Json{{"session", Json{{"logged_in", true}, {"user_id", userId}, {"access_token", "tok-1"}}}};
}

// One action of the dialog with its five texts (unused ones stay empty).
enum class Action { Password, Code, Register };

// The texts have one order for the three actions: the account or e-mail comes first for a login
// and the nickname first for a registration. QStringList::value() gives an empty string past the
// end, so a row may list fewer texts than the action reads.
void runAction(Form &f, Action action, const QStringList &t)
{
    switch (action) {
    case Action::Password:
        awaitTask(f.model.loginWithPassword(t.value(0), t.value(1)));
        break;
    case Action::Code:
        // The arguments are swapped on purpose: loginWithCode takes the code first and the e-mail
        // second, while the rows name the e-mail first.
        awaitTask(f.model.loginWithCode(t.value(1), t.value(0)));
        break;
    case Action::Register:
        // nickname, e-mail, code, password, confirmation
        awaitTask(f.model.registerAccount(t.value(2), t.value(4), t.value(1), t.value(0), t.value(3)));
        break;
    }
}

} // namespace

// QFETCH and addColumn carry an Action through Qt's meta-type system. The macro specialises a Qt
// template, so it has to stand at global scope, after the unnamed namespace is closed.
Q_DECLARE_METATYPE(Action)

class TestLoginForm : public QObject {
    Q_OBJECT

private slots:
    void startsOnThePasswordTabWithBothTicks()
    {
        Form f;
        QCOMPARE(f.model.tab(), 0);
        QVERIFY(f.model.remember());
        QVERIFY(f.model.agreed());
        QVERIFY(!f.model.busy());
        QVERIFY(!f.model.registerMode());
        QVERIFY(!f.model.hasMessage());
    }

    // The rows fix the order of the checks as well as their texts. A row aimed at an early check
    // may leave later fields wrong too, and the message then shows which check ran first; a row
    // aimed at a late check fills everything before it correctly.
    void fieldChecks_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("agreed");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("message");

        using namespace login_text;
        const QString mail = QStringLiteral("viewer@tavik.test");
        QTest::newRow("password: agreement before empty inputs") << Action::Password << false << QStringList{} << kAgreementRequired;
        QTest::newRow("password: empty account") << Action::Password << true << QStringList{"  ", "secret"} << kAccountOrPasswordEmpty;
        QTest::newRow("password: blanks only") << Action::Password << true << QStringList{"demo", "   "} << kAccountOrPasswordEmpty;
        // The e-mail is malformed and the code is empty as well, so this message can only appear
        // if the agreement is looked at before either field.
        QTest::newRow("code: agreement first") << Action::Code << false << QStringList{"bad", ""} << kAgreementRequired;
        QTest::newRow("code: no dot after the at sign") << Action::Code << true << QStringList{"viewer@tavik", "1"} << kBadEmail;
        QTest::newRow("code: two at signs") << Action::Code << true << QStringList{"a@b@c.d", "1"} << kBadEmail;
        QTest::newRow("code: a blank inside") << Action::Code << true << QStringList{"a b@c.d", "1"} << kBadEmail;
        QTest::newRow("code: nothing before the at sign") << Action::Code << true << QStringList{"@c.d", "1"} << kBadEmail;
        // The blanks around a good address must not trip the e-mail check. The row gets past it
        // and stops at the code, which is empty once its own blanks are dropped.
        QTest::newRow("code: empty code") << Action::Code << true << QStringList{" " + mail + " ", "  "} << kCodeEmpty;
        QTest::newRow("register: agreement first") << Action::Register << false << QStringList{} << kAgreementRequired;
        QTest::newRow("register: nickname of blanks") << Action::Register << true << QStringList{"  ", mail, "1", "secret", "secret"} << kNicknameEmpty;
        QTest::newRow("register: bad e-mail") << Action::Register << true << QStringList{"小明", "viewer@", "1", "secret", "secret"} << kBadEmail;
        QTest::newRow("register: empty code") << Action::Register << true << QStringList{"小明", mail, " ", "secret", "secret"} << kRegisterCodeEmpty;
        QTest::newRow("register: empty password") << Action::Register << true << QStringList{"小明", mail, "1", "", ""} << kPasswordEmpty;
        // Six blanks would satisfy the length rule, so the row proves that blanks count as empty
        // before the length is measured, although a password with other characters keeps its
        // blanks.
        QTest::newRow("register: password of blanks only") << Action::Register << true << QStringList{"小明", mail, "1", "      ", "      "} << kPasswordEmpty;
        // Both entries are equal, so only the length can be at fault. With the next row, where six
        // characters get as far as the comparison, this puts the minimum at six.
        QTest::newRow("register: five characters") << Action::Register << true << QStringList{"小明", mail, "1", "12345", "12345"} << kPasswordTooShort;
        QTest::newRow("register: confirmation differs") << Action::Register << true << QStringList{"小明", mail, "1", "123456", "123457"} << kPasswordsDiffer;
    }

    void fieldChecks()
    {
        QFETCH(Action, action);
        QFETCH(bool, agreed);
        QFETCH(QStringList, texts);
        QFETCH(QString, message);
        Form f;
        // A new model starts with the agreement ticked, so one toggle clears it. This happens
        // before the spy exists, which keeps its own change signal out of the count below.
        if (!agreed)
            f.model.toggleAgreement();
        QSignalSpy changed(&f.model, &LoginFormModel::changed);
        runAction(f, action, texts);
        QCOMPARE(f.model.messageText(), message);
        // One signal means that the message is published in a single step. A model that went busy
        // and back before refusing would emit more, and the empty request list shows that the
        // check ran before anything was sent.
        QCOMPARE(changed.size(), 1);
        QVERIFY(!f.model.busy());
        QVERIFY(f.recorder.sent().empty());
    }

    void passwordLoginSendsTheAccountTrimmedAndThePasswordAsTyped()
    {
        Form f;
        f.recorder.reply("auth.login_password", signedInReply("7"));
        // Remember starts as true, so after this toggle the payload must carry false. Without it
        // the test could not tell the real setting from a constant.
        f.model.toggleRemember();
        const SessionPtr session = awaitTask(f.model.loginWithPassword(QStringLiteral("  demo "), QStringLiteral(" pw ")));
        QVERIFY(session && session->loggedIn);
        // The caller gets the very session that the facade now holds, so the dialog and the rest
        // of the program do not work from different sessions.
        QCOMPARE(f.auth.session(), session);
        QCOMPARE(f.recorder.sent().size(), size_t(1));
        QCOMPARE(f.recorder.sent()[0].payload,
                 QStringLiteral("{\"account\":\"demo\",\"password\":\" pw \",\"remember\":false}"));
        // The dialog closes now: the button stays in its busy state.
        QVERIFY(f.model.busy());
        QVERIFY(!f.model.hasMessage());
    }

    void codeLoginSendsBothTrimmed()
    {
        Form f;
        f.recorder.reply("auth.login_code", Json{{"logged_in", true}, {"user_id", "9"}});
        const SessionPtr session =
            awaitTask(f.model.loginWithCode(QStringLiteral(" 246810 "), QStringLiteral(" a@b.cd ")));
        QVERIFY(session && session->loggedIn);
        QCOMPARE(f.recorder.sent()[0].payload, QStringLiteral("{\"email\":\"a@b.cd\",\"code\":\"246810\"}"));
    }

    void aReplyWithoutASignedInSessionFails_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("password") << Action::Password << "auth.login_password" << login_text::kPasswordLoginNoSession;
        QTest::newRow("code") << Action::Code << "auth.login_code" << login_text::kCodeLoginNoSession;
    }

    void aReplyWithoutASignedInSessionFails()
    {
        QFETCH(Action, action);
        QFETCH(QString, command);
        QFETCH(QString, message);
        Form f;
        // A user id is present although logged_in is false. The id alone must not be taken for a
        // sign-in.
        f.recorder.reply(command, Json{{"logged_in", false}, {"user_id", "3"}});
        // The same two texts serve both rows: the first passes the e-mail check of the code login
        // and is also a plain account name, and "x" is either the password or the code.
        runAction(f, action, {QStringLiteral("a@b.cd"), QStringLiteral("x")});
        QCOMPARE(f.model.messageText(), message);
        QVERIFY(!f.model.busy());
        // The facade's published signed-out session stays the current one.
        QVERIFY(f.auth.session() != emptySession());
        QVERIFY(!f.auth.session()->loggedIn);
    }

    void aRefusalShowsTheServiceMessage()
    {
        Form f;
        // The error has a general title and a detail prefixed with the command name. The model has
        // to show the detail without its "auth.login_password: " prefix, not the title.
        f.recorder.fail("auth.login_password",
                        AppError(QStringLiteral("Rust bridge 请求失败"),
                                 QStringLiteral("auth.login_password: 账号或密码错误")));
        const SessionPtr session = awaitTask(f.model.loginWithPassword(QStringLiteral("demo"), QStringLiteral("x")));
        QVERIFY(!session);
        QCOMPARE(f.model.messageText(), QStringLiteral("账号或密码错误"));
        QVERIFY(!f.model.busy());
    }

    void aRunningRequestIgnoresRepeats()
    {
        Form f;
        f.recorder.reply("auth.login_password", signedInReply("7"));
        // The task is kept without being awaited, so the request is still open for the calls that
        // follow. The model must already be busy when the call returns, or a second click could
        // slip in between.
        QCoro::Task<SessionPtr> first = f.model.loginWithPassword(QStringLiteral("demo"), QStringLiteral("pw"));
        QVERIFY(f.model.busy());
        // The spy starts after the change to busy. From here no signal is expected: the three
        // repeats are ignored silently, and the first login succeeds with the model left busy, so
        // its state does not change again.
        QSignalSpy changed(&f.model, &LoginFormModel::changed);
        QVERIFY(!awaitTask(f.model.loginWithPassword(QStringLiteral("demo"), QStringLiteral("pw"))));
        QVERIFY(!awaitTask(f.model.loginWithCode(QStringLiteral("1"), QStringLiteral("a@b.cd"))));
        // The repeats go through all three actions, since the busy state is shared. These fields
        // are valid, so the refusal comes from the running request and not from a field check.
        QVERIFY(!awaitTask(f.model.registerAccount("1", "123456", "a@b.cd", "n", "123456")));
        QVERIFY(awaitTask(std::move(first)));
        QCOMPARE(f.recorder.sent().size(), size_t(1));
        QCOMPARE(changed.size(), 0);
    }

    void registrationLandsOnTheCodeTab()
    {
        Form f;
        f.model.enterRegisterMode();
        QVERIFY(f.model.registerMode());
        // The arguments are code, confirmation, e-mail, nickname and password. The payload below
        // shows code, e-mail and nickname trimmed, while the password keeps its leading blank; the
        // confirmation needs the same blank to match.
        QVERIFY(awaitTask(f.model.registerAccount(" 246810 ", " pass word", " new@tavik.test ", " 新人 ",
                                                  " pass word")));
        QVERIFY(!f.model.registerMode());
        QCOMPARE(f.model.tab(), 1);
        QVERIFY(!f.model.busy());
        QCOMPARE(f.model.messageText(), login_text::kRegistered);
        QCOMPARE(f.recorder.sent()[0].command, QStringLiteral("auth.register"));
        QCOMPARE(f.recorder.sent()[0].payload,
                 QStringLiteral("{\"user_name\":\"新人\",\"email\":\"new@tavik.test\",\"smscode\":\"246810\","
                                "\"password\":\" pass word\"}"));
        // Registering does not sign in.
        QCOMPARE(f.auth.session(), emptySession());
    }

    void aRefusedRegistrationStaysOnTheRegisterView()
    {
        Form f;
        f.model.enterRegisterMode();
        // This error has only one text, without a detail, so that text is shown as it is.
        f.recorder.fail("auth.register", AppError(QStringLiteral("该邮箱已注册")));
        QVERIFY(!awaitTask(f.model.registerAccount("1", "123456", "a@b.cd", "n", "123456")));
        QVERIFY(f.model.registerMode());
        QCOMPARE(f.model.messageText(), QStringLiteral("该邮箱已注册"));
        QVERIFY(!f.model.busy());
    }

    void tabsAndViews()
    {
        Form f;
        QSignalSpy changed(&f.model, &LoginFormModel::changed);
        f.model.setTab(0); // the selected tab with no message: nothing
        QCOMPARE(changed.size(), 0);
        // Empty inputs are the cheapest way to get a message on screen: the check refuses them
        // before any request, so no reply has to be scripted.
        awaitTask(f.model.loginWithPassword(QString(), QString()));
        QVERIFY(f.model.hasMessage());
        f.model.setTab(0); // the same tab clears a message
        QVERIFY(!f.model.hasMessage());
        f.model.setTab(1);
        QCOMPARE(f.model.tab(), 1);
        // Tab 0 is selected again so that the switch to tab 1 in backToLogin is visible. Starting
        // from tab 1, the test would pass even if the method left the tab alone.
        f.model.setTab(0);
        f.model.enterRegisterMode();
        f.model.backToLogin(); // always the e-mail code tab
        QCOMPARE(f.model.tab(), 1);
        QVERIFY(!f.model.registerMode());
        // The steps above emitted signals whose number does not matter here. The count is taken
        // now so that the two toggles can be checked for exactly one signal each.
        const qsizetype before = changed.size();
        f.model.toggleRemember();
        f.model.toggleAgreement();
        QCOMPARE(changed.size(), before + 2);
        QVERIFY(!f.model.remember());
        QVERIFY(!f.model.agreed());
    }

    void aSentCodeCountsDownSixtySeconds()
    {
        // The virtual clock is declared before the form, so it is there before the model exists
        // and outlives it. The same order holds in the other tests with timers.
        VirtualTime time;
        Form f;
        // A refused address must not start the countdown, since the next call has to go through at
        // once.
        QVERIFY(!awaitTask(f.model.sendVerificationCode(QStringLiteral("viewer@tavik"), {}, QStringLiteral("login"))));
        QCOMPARE(f.model.messageText(), login_text::kBadEmail);
        QVERIFY(f.recorder.sent().empty());

        QVERIFY(awaitTask(f.model.sendVerificationCode(QStringLiteral(" viewer@tavik.test "), {}, QStringLiteral("Reg"))));
        QCOMPARE(f.recorder.sent()[0].payload,
                 QStringLiteral("{\"type\":\"Reg\",\"email\":\"viewer@tavik.test\",\"uuid\":\"\",\"dots\":\"\"}"));
        QCOMPARE(f.model.messageText(), login_text::kCodeSent);
        QCOMPARE(f.model.countdown(), 60);
        QVERIFY(!f.model.sendingCode());
        // Refused during the countdown, from either form.
        QVERIFY(!awaitTask(f.model.sendVerificationCode(QStringLiteral("viewer@tavik.test"), {}, QStringLiteral("login"))));
        QCOMPARE(f.recorder.sent().size(), size_t(1));
        // The steps add up to 60 seconds: 1 leaves 59, another 58 leave 1, and 1 more gives 0. The
        // last 5 seconds check that the count stops there and does not turn negative.
        time.advance(1s);
        QCOMPARE(f.model.countdown(), 59);
        time.advance(58s);
        QCOMPARE(f.model.countdown(), 1);
        time.advance(1s);
        QCOMPARE(f.model.countdown(), 0);
        time.advance(5s);
        QCOMPARE(f.model.countdown(), 0);
    }

    void aFailedSendStartsNoCountdown()
    {
        Form f;
        f.recorder.fail("auth.smscode", AppError(QStringLiteral("该邮箱尚未注册")));
        QVERIFY(!awaitTask(f.model.sendVerificationCode(QStringLiteral("a@b.cd"), {}, QStringLiteral("login"))));
        QCOMPARE(f.model.messageText(), QStringLiteral("该邮箱尚未注册"));
        QCOMPARE(f.model.countdown(), 0);
        QVERIFY(!f.model.sendingCode());
    }

    void disposingSilencesTheModel()
    {
        VirtualTime time;
        Form f;
        // A sent code starts the countdown and the login below leaves a request open, so disposing
        // meets both a running timer and a late reply.
        QVERIFY(awaitTask(f.model.sendVerificationCode(QStringLiteral("a@b.cd"), {}, QStringLiteral("login"))));
        f.recorder.reply("auth.login_password", signedInReply("7"));
        QCoro::Task<SessionPtr> login = f.model.loginWithPassword(QStringLiteral("demo"), QStringLiteral("pw"));
        QSignalSpy changed(&f.model, &LoginFormModel::changed);
        f.model.dispose();
        time.advance(10s);
        // Ten seconds have passed but the count still shows 60, so the timer no longer reaches the
        // model.
        QCOMPARE(f.model.countdown(), 60);
        // The sign-in still reaches the facade.
        QVERIFY(awaitTask(std::move(login)));
        QVERIFY(f.auth.session()->loggedIn);
        // Even a direct call must not emit once the model is disposed, because a listener may
        // already be gone.
        f.model.toggleAgreement();
        QCOMPARE(changed.size(), 0);
    }
};

// The model needs an event loop for its replies but no window, so the test runs without a GUI
// application. The moc file is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestLoginForm)
#include "tst_login_form.moc"
