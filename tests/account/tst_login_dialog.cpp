// The login dialog as a viewer meets it, on the stand-in service: each of
// its views, a sign-in on the demo account, a refused sign-in, one dialog
// at a time, and no password, token, e-mail code or QR content left in any
// log or file.
#include "LoginApi.h"
#include "QmlWarnings.h"
#include "LoginDialogState.h"
#include "SecretsLeft.h"
#include "AccountScreens.h"
#include "SessionActions.h"
#include "StandInService.h"
#include "TempDataDir.h"
#include "FakeClock.h"
#include "views/RootNavigator.h"
#include "shell/RootView.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include "QuickFind.h"

#include <QtTest>

#include <memory>

using namespace tavik;
using namespace tavik::test;

namespace {

// These values are typed into the fields, and the password and e-mail code are also what
// leftWhere() searches for. They must stay distinctive, since text that turns up in a log or file
// for another reason would fail the search.
const QString kDemoAccount = QStringLiteral("demo@tavik.test");
const QString kDemoPassword = QStringLiteral("tavik-demo-2024");
const QString kDemoEmailCode = QStringLiteral("246810");

// The pictures go into a folder beside the test binary. The result of mkpath is not looked at
// here: if the folder cannot be made, the image.save check in DialogWindow::save() fails instead.
QString screenDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/account-screens");
    QDir().mkpath(dir);
    return dir;
}

// Searches the visual tree depth first and returns the first match in childItems order, or null.
// isVisible() is false under a hidden ancestor, so an item on a hidden view counts as absent.
// Opacity does not count: an item that is still fading in is already found.
QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QQuickItem *child : root->childItems()) {
        if (QQuickItem *found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// The root navigator's host in a window of its own, as the main window has it.
struct DialogWindow {
    // The window is declared before root so that it is destroyed after it. setParentItem only
    // gives root a visual parent; the unique_ptr is what owns it.
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;

    DialogWindow()
    {
        RootView::applyTheme();
        // QML singletons belong to an engine, so the host is built on RootView's own engine rather
        // than on a fresh one.
        QQmlComponent component(&RootView::engine());
        // attach() runs in Component.onCompleted, that is inside create() below, so the navigator
        // has its host before the constructor goes on. The URL names no real file; it is what
        // error messages show as the source.
        component.setData("import QtQuick\nimport Tavik.Shell\nimport Tavik.Views\n"
                          "Rectangle { color: Theme.background\n"
                          "  Item { id: routes; objectName: \"root-navigator\"; anchors.fill: parent }\n"
                          "  Component.onCompleted: RootNavigator.attach(routes) }",
                          QUrl(QStringLiteral("qrc:/tests/dialog-host.qml")));
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        // When the QML does not load, root stays null and the window is never shown. The test then
        // stops at its qWaitForWindowExposed check, with the reason in the log.
        if (!root) {
            qWarning() << component.errorString();
            return;
        }
        root->setParentItem(window.contentItem());
        // The content item does not size its children, and the routes item fills root, so root
        // needs the same size as the window.
        root->setSize(QSizeF(1280, 760));
        window.resize(1280, 760);
        window.show();
        // type() needs an active window: without one no item has active focus, and its focus check
        // fails.
        window.requestActivate();
    }

    // The tree is searched anew at each call, so QTRY macros can poll it while views come and go.
    // A null result is the tests' sign that something is hidden or closed.
    QQuickItem *item(const QString &name) { return findItem(window.contentItem(), name); }

    QQuickItem *dialog() { return item(QStringLiteral("login-dialog")); }

    // Returns null once the dialog is gone. The tests use the result unchecked, so the dialog has
    // to be up before they call this.
    LoginDialogState *state()
    {
        QQuickItem *d = dialog();
        return d ? d->findChild<LoginDialogState *>() : nullptr;
    }

    // The dialog is shown at once, but its card still grows in and its
    // columns place their rows at the next polish: the click waits for the
    // item to settle where the viewer sees it.
    bool click(const QString &name)
    {
        // The lookup is made once, without waiting. For an item that appears only after some step,
        // wait with QTRY_VERIFY on item() first.
        QQuickItem *target = item(name);
        if (!target) {
            qWarning("click: no visible %s", qPrintable(name));
            return false;
        }
        clickItem(window, target);
        // clickItem returns nothing, so a check that fails inside it shows only in the test's
        // state. Passing that on as false lets the caller's QVERIFY stop the test at the click
        // that went wrong.
        return !QTest::currentTestFailed();
    }

    // Clicks the field, then expects its inner editor, named after it, to have the focus:
    // "login-account" leads to "login-account-editor". Nothing is cleared first, so the text joins
    // whatever the field already holds.
    bool type(const QString &field, const QString &text)
    {
        if (!click(field))
            return false;
        QQuickItem *editor = item(field + QStringLiteral("-editor"));
        // Key events go to the window, which hands them to the item with active focus. Without
        // this check the characters could land elsewhere and the test would fail much later, on a
        // puzzling message.
        if (!editor || !editor->hasActiveFocus()) {
            qWarning("type: %s has no editor with the focus (editor %s, window active %d)", qPrintable(field),
                     editor ? "shown" : "missing", int(window.isActive()));
            return false;
        }
        // Each character as the keyboard gives it, Chinese ones too.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, &window, Qt::Key_unknown, QString(c), Qt::NoModifier);
        return true;
    }

    // A missing item and an empty text both give an empty string. Compare with a non-empty text,
    // or use item() to check that something is absent.
    QString text(const QString &name)
    {
        QQuickItem *target = item(name);
        return target ? target->property("text").toString() : QString();
    }

    // The checks in here return from save() only. A failure marks the test as failed, but the
    // calling test runs on to its next check.
    void save(const QString &name)
    {
        // Let the open animation and any layout settle before the grab.
        QQuickItem *card = item(QStringLiteral("login-card"));
        // The card is looked up once, before the wait, so it must already exist when save() is
        // called; only its opacity and scale are polled.
        QTRY_VERIFY(card && card->opacity() == 1.0 && card->scale() == 1.0);
        QTest::qWait(100);
        const QImage image = window.grabWindow();
        QVERIFY2(!image.isNull(), "grab failed");
        // The ending of the name picks the image format, hence the .png in each caller's name.
        QVERIFY(image.save(screenDir() + QLatin1Char('/') + name));
    }
};

} // namespace

// Qt Test runs initTestCase, then init, one test and cleanup for each test slot, and
// cleanupTestCase last. The service is new for each test, which the request counts rely on. The
// data folder and the captured messages last for the whole run, so a search for a secret also
// covers what earlier tests left. Helpers belong under the plain private section, because a
// private slot would be run as a test.
class TestLoginDialog : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_data;
    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<MessageCapture> m_messages;

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every test in the class, so none of them meets the null
        // members.
        if (!StandInService::isBuilt())
            QSKIP("the stand-in service library is not built");
        m_data = std::make_unique<TempDataDir>();
        m_messages = std::make_unique<MessageCapture>();
        installLoginDialog();
    }

    // The scenario is the service's scripted answers, keyed by request name, and is chosen by the
    // name of the test about to run. Renaming one of the tests named below means changing its
    // string here too, or it silently gets the default scenario.
    void init()
    {
        failOnOwnQmlWarnings();
        // Outside the QR tests the phone never confirms: the ticket has no
        // session id, so it is shown but never polled.
        QString scenario = QStringLiteral("{\"auth.get_qr_code\": [{\"data\": {\"qr_login\": "
                                          "{\"session_id\": \"\", \"qr_content\": \"tavik://qr-login?session=none\"}}}]}");
        // As a QByteArray the name is compared by its characters; two plain char pointers would be
        // compared by address.
        const QByteArray test = QTest::currentTestFunction();
        // An empty scenario scripts nothing, so the service answers from its own catalogue, scan
        // and confirmation included. The long code further down is 4000 lower-case letters, while
        // the largest QR code holds 2953 bytes, so it cannot be drawn.
        if (test == "scanningTheCodeSignsIn")
            scenario = QStringLiteral("{}");
        else if (test == "aCodeTooLongToDrawOffersARefresh")
            scenario = QStringLiteral("{\"auth.get_qr_code\": [{\"data\": {\"qr_login\": "
                                      "{\"session_id\": \"qr-long\", \"qr_content\": \"%1\"}}}]}")
                           .arg(QString(4000, QLatin1Char('x')));
        else if (test == "aQrSignInWhileTheCaptchaIsOpenClosesBoth")
            scenario = QStringLiteral("{\"auth.smscode\": [{\"error\": {\"message\": \"请完成图形验证\", "
                                      "\"detail\": \"auth.smscode: code 429101: captcha required\"}}], "
                                      "\"auth.get_qr_code\": [{\"data\": {\"qr_login\": {\"session_id\": \"qr-race\", "
                                      "\"qr_content\": \"tavik://qr-login?session=race\", \"poll_after_ms\": 1500}}}], "
                                      "\"auth.start_qr_login\": [{\"data\": {\"status\": \"logged_in\", "
                                      "\"qr_login\": {\"message\": \"登录成功\"}, \"session\": {\"logged_in\": true, "
                                      "\"user_id\": \"7\", \"user_name\": \"扫码用户\", \"token\": \"qr-token\"}}}]}");
        else if (test == "aCodeRequestWithTheImageCaptcha")
            scenario = QStringLiteral("{\"auth.smscode\": [{\"error\": {\"message\": \"请完成图形验证\", "
                                      "\"detail\": \"auth.smscode: code 429101: captcha required\"}}], %1")
                           .arg(scenario.mid(1));
        // For the image captcha test, mid(1) has cut the opening brace off the default scenario so
        // that its entries follow the auth.smscode one. The result is a single JSON object with
        // both the captcha refusal and the ticket that is never polled.
        m_service = std::make_unique<StandInService>(scenario);
        // This hands over a pointer into m_service, so it has to be taken back before the service
        // is destroyed, as cleanup() does.
        setAccountAuth(&m_service->auth());
    }

    // Runs after a failed test too, when the test's own window has already been destroyed. The
    // loop ends only because a closed route stops being the top one.
    void cleanup()
    {
        // A test that failed half-way may leave its dialog open.
        while (NavigatorRoute *route = RootNavigator::instance()->topRoute())
            route->close();
        // The pointer is cleared first, so that nothing can reach the service through it while the
        // service is being destroyed.
        setAccountAuth(nullptr);
        m_service.reset();
        // An open dialog makes the next showLoginDialog open nothing, so the next test must not
        // start until this one has gone.
        QTRY_VERIFY(!isLoginDialogShowing());
    }

    void cleanupTestCase() { m_messages.reset(); }

    void eachViewAsANewViewerSeesIt()
    {
        DialogWindow w;
        // Clicks and window grabs need a window that is really on screen, so each test waits for
        // this before it opens the dialog.
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        showLoginDialog(w.root.get(), [](SessionPtr) {});
        QTRY_VERIFY(w.dialog());
        QVERIFY(w.item(QStringLiteral("login-view")));
        // Tab 0 is the password form and tab 1 the e-mail code form.
        QCOMPARE(w.state()->form()->tab(), 0);
        w.save(QStringLiteral("login-password.png"));

        // Where the viewer sees the tabs, the buttons and the QR code, once
        // the card has grown in and the column has placed them.
        const QStringList steady = {QStringLiteral("login-tab-password"), QStringLiteral("login-submit"),
                                    QStringLiteral("login-register"), QStringLiteral("qr-login-box")};
        const auto centreYOf = [&w](const QString &name) { return settledCentreOf(w.item(name)).y(); };
        QList<int> before;
        // These positions are taken while no message is shown; they are what the positions after
        // the refused submit are compared with.
        for (const QString &name : steady)
            before.append(centreYOf(name));
        QVERIFY(w.click(QStringLiteral("login-submit")));
        // Both fields are still empty, and the message says that the account or password cannot be
        // empty.
        QTRY_COMPARE(w.text(QStringLiteral("login-message")), QStringLiteral("账号或密码不能为空～"));
        // The message grows the column downwards: none of them moves under
        // the pointer.
        for (qsizetype i = 0; i < steady.size(); ++i) {
            const int now = centreYOf(steady[i]);
            // QVERIFY2 rather than QCOMPARE, so that a failure names the item that moved as well
            // as its two positions.
            QVERIFY2(now == before[i],
                     qPrintable(QStringLiteral("%1 moved from y %2 to %3").arg(steady[i]).arg(before[i]).arg(now)));
        }
        // The agreement, now further down, still takes the viewer's click.
        clickItem(w.window, w.item(QStringLiteral("login-agreement")));
        // The agreement starts ticked, so the first click clears it and the second sets it back.
        QTRY_VERIFY(!w.state()->form()->agreed());
        clickItem(w.window, w.item(QStringLiteral("login-agreement")));
        QTRY_VERIFY(w.state()->form()->agreed());
        w.save(QStringLiteral("login-password-message.png"));

        // The message goes with the tab switch; what was typed stays. The
        // tabs stay where they were, whichever form is under them.
        const int tabsAt = centreYOf(QStringLiteral("login-tab-password"));
        QVERIFY(w.type(QStringLiteral("login-account"), QStringLiteral("someone")));
        QVERIFY(w.click(QStringLiteral("login-tab-code")));
        QTRY_COMPARE(w.state()->form()->tab(), 1);
        QCOMPARE(centreYOf(QStringLiteral("login-tab-code")), tabsAt);
        QVERIFY(!w.item(QStringLiteral("login-message")));
        // The domain has no dot, so the address is refused as badly formed. The code field is
        // empty as well, which shows that the address is checked first.
        QVERIFY(w.type(QStringLiteral("login-email"), QStringLiteral("viewer@tavik")));
        QVERIFY(w.click(QStringLiteral("login-code-submit")));
        QTRY_COMPARE(w.text(QStringLiteral("login-message")), QStringLiteral("邮箱格式不正确～"));
        w.save(QStringLiteral("login-code.png"));
        QVERIFY(w.click(QStringLiteral("login-tab-password")));
        QTRY_COMPARE(w.text(QStringLiteral("login-account-editor")), QStringLiteral("someone"));
        QCOMPARE(centreYOf(QStringLiteral("login-tab-password")), tabsAt);

        QVERIFY(w.click(QStringLiteral("login-register")));
        QTRY_VERIFY(w.item(QStringLiteral("register-view")));
        w.save(QStringLiteral("register.png"));
        // Each field is filled and the two passwords match, so only the length can be refused:
        // "12345" has 5 characters and the message asks for at least 6.
        QVERIFY(w.type(QStringLiteral("register-nickname"), QStringLiteral("新人")));
        QVERIFY(w.type(QStringLiteral("register-email"), QStringLiteral("new@tavik.test")));
        QVERIFY(w.type(QStringLiteral("register-code"), QStringLiteral("1")));
        QVERIFY(w.type(QStringLiteral("register-password"), QStringLiteral("12345")));
        QVERIFY(w.type(QStringLiteral("register-confirmation"), QStringLiteral("12345")));
        QVERIFY(w.click(QStringLiteral("register-submit")));
        QTRY_COMPARE(w.text(QStringLiteral("register-message")), QStringLiteral("密码长度不能少于6个字符～"));
        // Obscured as "•" until the eye shows it.
        QVERIFY(w.click(QStringLiteral("register-password-eye")));
        w.save(QStringLiteral("register-message.png"));

        QVERIFY(w.click(QStringLiteral("register-back")));
        QTRY_VERIFY(w.item(QStringLiteral("login-view")));
        // The password tab was open when the register view was chosen, yet the way back leads to
        // the code tab.
        QCOMPARE(w.state()->form()->tab(), 1);

        QVERIFY(w.click(QStringLiteral("login-dialog-close")));
        QTRY_VERIFY(!w.dialog());
        QVERIFY(!isLoginDialogShowing());
        QCOMPARE(RootNavigator::instance()->routeCount(), 0);
    }

    void signingInOnTheDemoAccountClosesTheDialog()
    {
        DialogWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        SessionPtr received;
        int calls = 0;
        showLoginDialog(w.root.get(), [&](SessionPtr session) {
            received = std::move(session);
            ++calls;
        });
        QTRY_VERIFY(w.dialog());
        QVERIFY(w.type(QStringLiteral("login-account"), kDemoAccount));
        QVERIFY(w.type(QStringLiteral("login-password"), kDemoPassword));
        // Read back before submitting, so that a lost keystroke shows up here and not as a refused
        // sign-in.
        QCOMPARE(w.text(QStringLiteral("login-password-editor")), kDemoPassword);
        QVERIFY(w.click(QStringLiteral("login-submit")));
        // The callback fills received, and the wait turns the event loop until then. The limit is
        // 15 seconds instead of the macro's usual 5.
        QTRY_VERIFY_WITH_TIMEOUT(received, 15000);
        QCOMPARE(calls, 1);
        QVERIFY(received->loggedIn);
        QCOMPARE(received->displayName, QStringLiteral("演示用户"));
        QCOMPARE(m_service->auth().session(), received);
        QTRY_VERIFY(!w.dialog());
        QVERIFY(!isLoginDialogShowing());
        const QString token = received->accessToken;
        // Searching for an empty token would prove nothing, so the token must have content before
        // leftWhere() is asked about it.
        QVERIFY(!token.isEmpty());

        // Logging out comes before the search, so whatever it writes or logs is searched too.
        awaitLogout();
        QCOMPARE(m_service->auth().session(), emptySession());

        // Neither the password nor the token is left anywhere of ours.
        QCOMPARE(leftWhere(kDemoPassword), QStringList());
        QCOMPARE(leftWhere(token), QStringList());
    }

    void aRefusedSignInShowsTheServiceMessageAndKeepsTheAccount()
    {
        DialogWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        int calls = 0;
        showLoginDialog(w.root.get(), [&](SessionPtr) { ++calls; });
        QTRY_VERIFY(w.dialog());
        QVERIFY(w.type(QStringLiteral("login-account"), kDemoAccount));
        QVERIFY(w.type(QStringLiteral("login-password"), QStringLiteral("wrong-password")));
        // The focus is still in the password editor after type(), so the key goes there.
        QTest::keyClick(&w.window, Qt::Key_Return); // Enter submits as the button does
        QTRY_COMPARE_WITH_TIMEOUT(w.text(QStringLiteral("login-message")), QStringLiteral("账号或密码错误"), 15000);
        QCOMPARE(w.text(QStringLiteral("login-account-editor")), kDemoAccount);
        // Busy has to be over after a refusal, or the viewer could not try again.
        QVERIFY(!w.state()->form()->busy());
        QVERIFY(w.dialog());
        QCOMPARE(calls, 0);

        // A click on the dimmed screen beside the dialog closes it.
        clickAt(&w.window, QPoint(10, 10));
        // The point (10, 10) is in the corner of the 1280 by 760 window, clear of the card.
        // Closing this way must not call the callback, just as the refusal did not.
        QTRY_VERIFY(!w.dialog());
        QVERIFY(!isLoginDialogShowing());
        QCOMPARE(calls, 0);
    }

    void aSecondDialogWhileOneIsOpenOpensNothing()
    {
        DialogWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        int secondCalls = 0;
        showLoginDialog(w.root.get(), [](SessionPtr) {});
        showLoginDialog(w.root.get(), [&](SessionPtr) { ++secondCalls; });
        // Checked with no wait in between: the first call has added its route by the time it
        // returns, and the second has added none.
        QCOMPARE(RootNavigator::instance()->routeCount(), 1);
        QVERIFY(w.click(QStringLiteral("login-dialog-close")));
        QTRY_COMPARE(RootNavigator::instance()->routeCount(), 0);
        // Once it has gone, the next one opens.
        showLoginDialog(w.root.get(), [](SessionPtr) {});
        QCOMPARE(RootNavigator::instance()->routeCount(), 1);
        // Closed through its state this time, where the first dialog was closed with its button.
        w.state()->close();
        QTRY_COMPARE(RootNavigator::instance()->routeCount(), 0);
        // The refused call's callback is dropped for good: it is not kept for the dialog that
        // opens later.
        QCOMPARE(secondCalls, 0);
    }

    void scanningTheCodeSignsIn()
    {
        DialogWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        SessionPtr received;
        showLoginDialog(w.root.get(), [&](SessionPtr session) { received = std::move(session); });
        QTRY_VERIFY(w.item(QStringLiteral("qr-login-code")));
        QTRY_COMPARE(w.text(QStringLiteral("qr-login-status")), QStringLiteral("二维码已生成，等待扫码"));
        // Read now, because the code item goes with the dialog and the search at the end needs its
        // content.
        const QString content = w.item(QStringLiteral("qr-login-code"))->property("content").toString();
        QVERIFY(content.startsWith(QStringLiteral("tavik://qr-login?session=")));
        w.save(QStringLiteral("login-qr.png"));
        // The phone app scans, then confirms.
        QTRY_COMPARE_WITH_TIMEOUT(w.text(QStringLiteral("qr-login-status")),
                                  QStringLiteral("已扫码，请在手机上确认登录"), 15000);
        // save() takes at least 100 ms, and the card has to stay up that long, so the confirmation
        // must not follow the scan at once.
        w.save(QStringLiteral("login-qr-scanned.png"));
        QTRY_VERIFY_WITH_TIMEOUT(received, 15000);
        QVERIFY(received->loggedIn);
        QCOMPARE(received->displayName, QStringLiteral("演示用户"));
        QCOMPARE(m_service->auth().session(), received);
        QTRY_VERIFY(!w.dialog());
        // A ticket that led to a sign-in is used up, so closing the dialog must not cancel it.
        QCOMPARE(m_service->requests(QStringLiteral("auth.cancel_qr_login")), 0);
        // Neither what the code shows nor the session's token is left anywhere of ours.
        QCOMPARE(leftWhere(content), QStringList());
        QCOMPARE(leftWhere(received->accessToken), QStringList());
    }

    void theRegisterViewGivesTheTicketBack()
    {
        DialogWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        showLoginDialog(w.root.get(), [](SessionPtr) {});
        QTRY_VERIFY(w.item(QStringLiteral("qr-login-code")));
        QVERIFY(w.click(QStringLiteral("login-register")));
        QTRY_VERIFY(w.item(QStringLiteral("register-view")));
        QVERIFY(w.click(QStringLiteral("register-back")));
        // Back on the login view: a new ticket.
        QTRY_COMPARE(m_service->requests(QStringLiteral("auth.get_qr_code")), 2);
        QVERIFY(w.click(QStringLiteral("login-dialog-close")));
        QTRY_VERIFY(!w.dialog());
    }

    void aCodeTooLongToDrawOffersARefresh()
    {
        DialogWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        showLoginDialog(w.root.get(), [](SessionPtr) {});
        // The refresh offer takes the place of the code, so the two are never expected together.
        QTRY_VERIFY(w.item(QStringLiteral("qr-login-refresh")));
        QVERIFY(!w.item(QStringLiteral("qr-login-code")));
        w.save(QStringLiteral("login-qr-refresh.png"));
        // A click asks for a new ticket (the catalogue's own this time).
        QVERIFY(w.click(QStringLiteral("qr-login-refresh")));
        QTRY_VERIFY(w.item(QStringLiteral("qr-login-code")));
        QVERIFY(!w.item(QStringLiteral("qr-login-refresh")));
        // The one cancel is for the ticket that could not be drawn. It is counted before the
        // dialog closes, so that only the refresh is measured.
        QCOMPARE(m_service->requests(QStringLiteral("auth.cancel_qr_login")), 1);
        QVERIFY(w.click(QStringLiteral("login-dialog-close")));
        QTRY_VERIFY(!w.dialog());
    }

    void aCodeRequestWithTheImageCaptcha()
    {
        DialogWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        SessionPtr received;
        showLoginDialog(w.root.get(), [&](SessionPtr session) { received = std::move(session); });
        QTRY_VERIFY(w.dialog());
        QVERIFY(w.click(QStringLiteral("login-tab-code")));
        QVERIFY(w.type(QStringLiteral("login-email"), kDemoAccount));
        QVERIFY(w.click(QStringLiteral("login-send-code")));
        // The scenario refuses the first auth.smscode with "captcha required", and that refusal is
        // what opens the captcha.
        QTRY_VERIFY_WITH_TIMEOUT(w.item(QStringLiteral("captcha-dialog")), 15000);
        QTRY_VERIFY(w.item(QStringLiteral("captcha-picture")));
        QCOMPARE(w.text(QStringLiteral("login-message")), QStringLiteral("请完成图形验证码验证"));
        saveDialog(w, QStringLiteral("captcha-dialog"), QStringLiteral("captcha.png"));
        QVERIFY(!w.state()->form()->registerMode());
        QVERIFY(w.click(QStringLiteral("captcha-confirm")));
        // An empty answer is refused with a request to enter the code, and the captcha stays open.
        QTRY_COMPARE(w.text(QStringLiteral("captcha-error")), QStringLiteral("请输入验证码"));
        QVERIFY(!w.state()->form()->registerMode());
        QVERIFY(w.item(QStringLiteral("captcha-dialog")));
        // Letters are not taken; the first captcha is 12 + 7.
        QVERIFY(w.click(QStringLiteral("captcha-answer-editor")));
        for (const QChar c : QStringLiteral("a1x9"))
            QTest::sendKeyEvent(QTest::Click, &w.window, Qt::Key_unknown, QString(c), Qt::NoModifier);
        // Typing "a1x9" leaves "19", which is also the right answer to 12 + 7.
        QCOMPARE(w.text(QStringLiteral("captcha-answer-editor")), QStringLiteral("19"));
        saveDialog(w, QStringLiteral("captcha-dialog"), QStringLiteral("captcha-answered.png"));
        QVERIFY(w.click(QStringLiteral("captcha-confirm")));
        QTRY_VERIFY(!w.item(QStringLiteral("captcha-dialog")));
        QTRY_COMPARE_WITH_TIMEOUT(w.text(QStringLiteral("login-message")), QStringLiteral("验证码发送成功"), 15000);
        // The countdown runs on the real clock here and has already begun, so the check leaves
        // some slack instead of naming a number.
        QVERIFY(w.state()->form()->countdown() > 50);
        // The refused request and the one after the captcha make 2, so confirming the empty answer
        // sent nothing.
        QCOMPARE(m_service->requests(QStringLiteral("auth.smscode")), 2);
        w.save(QStringLiteral("login-code-countdown.png"));

        QVERIFY(w.type(QStringLiteral("login-code"), kDemoEmailCode));
        QVERIFY(w.click(QStringLiteral("login-code-submit")));
        QTRY_VERIFY_WITH_TIMEOUT(received, 15000);
        QVERIFY(received->loggedIn);
        QTRY_VERIFY(!w.dialog());
        // Neither the e-mail code nor the session's token is left anywhere of ours.
        QCOMPARE(leftWhere(kDemoEmailCode), QStringList());
        QCOMPARE(leftWhere(received->accessToken), QStringList());
    }

    // The phone confirms the QR sign-in while the viewer is on the captcha:
    // the login dialog closes and takes its captcha with it; nothing of the
    // code request is sent afterwards.
    void aQrSignInWhileTheCaptchaIsOpenClosesBoth()
    {
        // Declared before the window so that the virtual clock outlives everything in the dialog
        // that uses it.
        VirtualTime time; // the QR poll waits for the test
        DialogWindow w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.window));
        SessionPtr received;
        showLoginDialog(w.root.get(), [&](SessionPtr session) { received = std::move(session); });
        QTRY_VERIFY(w.item(QStringLiteral("qr-login-code")));
        QVERIFY(w.click(QStringLiteral("login-tab-code")));
        QVERIFY(w.type(QStringLiteral("login-email"), kDemoAccount));
        QVERIFY(w.click(QStringLiteral("login-send-code")));
        QTRY_VERIFY_WITH_TIMEOUT(w.item(QStringLiteral("captcha-answer-editor")), 15000);
        QVERIFY(w.click(QStringLiteral("captcha-answer-editor")));
        for (const QChar c : QStringLiteral("19"))
            QTest::sendKeyEvent(QTest::Click, &w.window, Qt::Key_unknown, QString(c), Qt::NoModifier);
        // The scenario sets poll_after_ms to 1500 and the virtual clock has not been moved, so no
        // poll may have gone out, however long the steps above took.
        QCOMPARE(m_service->requests(QStringLiteral("auth.start_qr_login")), 0);

        // Exactly the poll delay: the first poll falls due, and its scripted reply is already
        // "logged_in".
        time.advance(std::chrono::milliseconds(1500));
        QTRY_VERIFY_WITH_TIMEOUT(received, 15000);
        // User 7 exists only in this test's scripted reply, so the session must have come from the
        // QR sign-in.
        QCOMPARE(received->userId, QStringLiteral("7"));
        QTRY_VERIFY(!w.dialog());
        QTRY_VERIFY(!w.item(QStringLiteral("captcha-dialog")));
        QTRY_COMPARE(RootNavigator::instance()->routeCount(), 0);
        QVERIFY(!isLoginDialogShowing());
        // Whatever the code request had left waits for nothing: no code is sent.
        time.advance(std::chrono::seconds(60));
        // Moving the clock makes leftover timers due; this short real wait lets the event loop
        // handle what they started before the counts are read.
        QTest::qWait(50);
        // The single auth.smscode is the refused one and the single auth.captcha fetched the
        // picture. One auth.start_qr_login means that polling stopped with the sign-in.
        QCOMPARE(m_service->requests(QStringLiteral("auth.smscode")), 1);
        QCOMPARE(m_service->requests(QStringLiteral("auth.captcha")), 1);
        QCOMPARE(m_service->requests(QStringLiteral("auth.start_qr_login")), 1);
    }

private:
    // The places of ours that hold `secret`: the data folder's files and the messages.
    QStringList leftWhere(const QString &secret) const
    {
        // Returns a list, not a yes or no, so that a failed comparison with the empty list can
        // show where the secret was found.
        return placesHolding(m_data->base(), MessageCapture::messages(), secret);
    }

    // The window while a dialog above the login dialog settles.
    void saveDialog(DialogWindow &w, const QString &name, const QString &file)
    {
        QQuickItem *dialog = w.item(name);
        // w.save() waits only for the login card, which settled earlier, so the opening of the
        // dialog above it needs a wait of its own. The dialog must already be visible, because it
        // is looked up once.
        QTRY_VERIFY(dialog && dialog->opacity() == 1.0 && dialog->scale() == 1.0);
        w.save(file);
    }

    void awaitLogout()
    {
        bool done = false;
        // The coroutine reaches its captures through the lambda object after each suspension. The
        // lambda therefore has a name and lives on through the wait below; a temporary would be
        // gone by then.
        auto run = [&]() -> QCoro::Task<> {
            co_await logout({}, {}, m_service->auth());
            done = true;
        };
        // A QCoro task starts running at the call and carries on from the event loop even when the
        // returned task is dropped. The done flag is how its end is noticed.
        run();
        QTRY_VERIFY_WITH_TIMEOUT(done, 15000);
    }
};

// Supplies main() with the application object that the windows need. The moc output is included
// after it because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestLoginDialog)
#include "tst_login_dialog.moc"
