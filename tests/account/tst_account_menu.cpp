// The account menu's logout: one request however often it is clicked, and
// a failure shown in the menu with the row enabled again.
#include "AccountMenuState.h"
#include "Facades.h"
#include "SessionActions.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;

class TestAccountMenu : public QObject {
    Q_OBJECT

private slots:
    void logoutOnceAndItsFailure_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("succeeds") << false;
        QTest::newRow("fails") << true;
    }
    void logoutOnceAndItsFailure()
    {
        QFETCH(bool, fails);
        RecordingTransport recorder;
        AuthService auth(recorder.transport());
        if (fails)
            recorder.fail(QStringLiteral("auth.logout"), AppError(QStringLiteral("Rust bridge 请求失败"), QStringLiteral("auth.logout: 超时")));
        QList<SessionPtr> handed;
        int closed = 0;
        AccountMenuState menu;
        // The two callbacks record what logout reports: the session it hands on and how often it
        // asks to close.
        menu.setOnLogout([&] { return logout([&handed](SessionPtr s) { handed << s; }, [&closed] { ++closed; }, auth); });
        menu.logoutFromMenu();
        // The second click comes before the event loop runs again, so it meets the first logout
        // still under way and must be dropped.
        menu.logoutFromMenu();
        QVERIFY(menu.loggingOut());
        QTRY_COMPARE(recorder.count(QStringLiteral("auth.logout")), 1);
        if (fails) {
            QTRY_VERIFY(!menu.loggingOut());
            // The shown text joins the error's message and its detail with a colon.
            QCOMPARE(menu.errorTextOrEmpty(), QStringLiteral("Rust bridge 请求失败: auth.logout: 超时"));
            QCOMPARE(closed, 0);
        } else {
            QTRY_COMPARE(closed, 1);
            QCOMPARE(handed.size(), 1);
            QVERIFY(!handed.first()->loggedIn);
            // After success loggingOut stays true, so the row is not enabled again for another
            // click.
            QVERIFY(menu.loggingOut());
            QVERIFY(!menu.errorText());
        }
        // Counted again at the end, to catch a second request sent after the first had been seen.
        QCOMPARE(recorder.count(QStringLiteral("auth.logout")), 1);
    }
};

QTEST_GUILESS_MAIN(TestAccountMenu)
#include "tst_account_menu.moc"
