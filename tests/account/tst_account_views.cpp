// The header's account pieces as a viewer meets them, on the stand-in
// service signed in with the demo account: the history pop-up's rows open
// the watch page at the remembered line, episode and second; the account
// menu of a VIP and of a viewer without VIP; the mine page's tabs and the
// profile and VIP-record pages.
#include "AccountViews.h"
#include "QmlWarnings.h"
#include "AwaitTask.h"
#include "LoginApi.h"
#include "QuickFind.h"
#include "StandInService.h"
#include "TempDataDir.h"
#include "views/RootNavigator.h"
#include "shell/RootView.h"
#include "shell/ShellSlices.h"
#include "watch/WatchPageOpener.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace tavik;
using namespace tavik::test;

namespace {

// One account view in a window of its own, made from `qml` with `properties`.
struct ViewWindow {
    // Declared before root, so root is destroyed first, while the window and the content item it
    // hangs from still exist.
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;

    // On a failure this warns and leaves root null with the window unshown; the tests' checks of
    // view.root catch that.
    ViewWindow(const QByteArray &qml, const QVariantMap &properties, QSize size = QSize(1280, 760))
    {
        RootView::applyTheme();
        QQmlComponent component(&RootView::engine());
        component.setData("import QtQuick\nimport Tavik.Shell\nimport Tavik.Views\nimport Tavik.Account\n" + qml,
                          QUrl(QStringLiteral("qrc:/tests/account-view.qml")));
        if (!component.isReady()) {
            qWarning() << component.errorString();
            return;
        }
        // The properties are set before the object is complete, so its first bindings already see
        // the session or slice.
        root.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        if (!root) {
            qWarning() << component.errorString();
            return;
        }
        // An item made from a component has no visual parent; without one it would not be drawn in
        // the window.
        root->setParentItem(window.contentItem());
        root->setSize(size);
        window.resize(size);
        window.show();
    }

    // Looks among the visible items, so a null answer also covers one that exists but is hidden.
    QQuickItem *item(const QString &name) { return findVisibleItem(window.contentItem(), name); }
    QString text(const QString &name)
    {
        QQuickItem *found = item(name);
        // A missing item gives a text that names it, so a failed comparison tells it from an item
        // whose text is empty.
        return found ? found->property("text").toString() : QStringLiteral("<missing %1>").arg(name);
    }
    bool click(const QString &name)
    {
        QQuickItem *target = item(name);
        if (!target)
            return false;
        clickItem(window, target);
        // A failed check inside a helper returns from that helper alone, so the test's state is
        // asked here to let the caller stop too.
        return !QTest::currentTestFailed();
    }
    void save(const QString &name) { saveScreen(window, QStringLiteral("account-screens"), name); }
};

UserSession sessionWith(QList<VipEntitlement> vips)
{
    UserSession session;
    session.loggedIn = true;
    session.userId = QStringLiteral("10086");
    session.displayName = QStringLiteral("小满");
    session.vips = std::move(vips);
    return session;
}

} // namespace

class TestAccountViews : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_data;
    // Made after the data folder and, by this order of members, destroyed before it.
    std::unique_ptr<StandInService> m_service;
    SessionPtr m_session;

private slots:
    void init() { failOnOwnQmlWarnings(); }

    void initTestCase()
    {
        // A skip in initTestCase leaves out the tests of the whole class, not just this function.
        if (!StandInService::isBuilt())
            QSKIP("the stand-in service library is not built");
        m_data = std::make_unique<TempDataDir>();
        m_service = std::make_unique<StandInService>();
        // The views get no service through their properties; these calls set the one they use, so
        // they come before the first view.
        setAccountAuth(&m_service->auth());
        setAccountCatalog(&m_service->catalog());
        m_session = awaitTask(m_service->auth().submitPasswordLogin(QStringLiteral("demo@tavik.test"),
                                                                    QStringLiteral("tavik-demo-2024"), false));
        // The profile and records pages are shown with this session, so a failed sign-in stops the
        // run here.
        QVERIFY(m_session && m_session->loggedIn);
    }
    void cleanupTestCase()
    {
        // Cleared while m_service still lives: the members go later, with the test object, and no
        // address of the service should stay behind.
        setWatchPageOpener({});
        setAccountAuth(nullptr);
        setAccountCatalog(nullptr);
    }

    void historyRowOpensItsEpisodeAtItsSecond()
    {
        QList<WatchPageRequest> opened;
        // Takes the place of the real opener: a request is recorded and no watch page opens.
        setWatchPageOpener([&opened](const WatchPageRequest &request) { opened << request; });
        ViewWindow view("Rectangle { color: Theme.background\n"
                        "  HistoryPopover { objectName: \"popover\"; x: 20; y: 20; width: 360 } }",
                        {}, QSize(400, 340));
        QVERIFY(view.root);
        // The rows come with the service's answer, after the view is built, so their appearance is
        // waited for.
        QTRY_VERIFY(view.item(QStringLiteral("history-earlier-0")));
        QCOMPARE(m_service->requests(QStringLiteral("catalog.get_remote_history")), 1);
        // The demo history's first row: 星海旅人 第3集, line "tavik", 754 s.
        QCOMPARE(findVisibleItem(view.item(QStringLiteral("history-earlier-0")), QStringLiteral("history-row-title"))
                     ->property("text").toString(),
                 QStringLiteral("星海旅人 第3集"));
        // 754 s is 12 x 60 + 34, shown as 00:12:34.
        QCOMPARE(findVisibleItem(view.item(QStringLiteral("history-earlier-0")), QStringLiteral("history-row-watched"))
                     ->property("text").toString(),
                 QStringLiteral("已观看 00:12:34"));
        view.save(QStringLiteral("history-popover.png"));
        // The second row's line and episode differ from the first's, so a click that opened the
        // wrong row would show.
        QVERIFY(view.click(QStringLiteral("history-earlier-1")));
        QCOMPARE(opened.size(), 1);
        const WatchPageRequest &request = opened.first();
        QCOMPARE(request.video.id, QStringLiteral("2001"));
        QCOMPARE(request.line, std::optional<QString>(QStringLiteral("backup")));
        QCOMPARE(request.episodeName, std::optional<QString>(QStringLiteral("第7集")));
        QCOMPARE(request.video.history.seconds, 43);
        // The row knows its episode by name, so no number goes along.
        QVERIFY(!request.episodeNumber);
    }

    void accountMenu_data()
    {
        QTest::addColumn<bool>("vip");
        QTest::newRow("without VIP") << false;
        QTest::newRow("VIP") << true;
    }
    void accountMenu()
    {
        QFETCH(bool, vip);
        // Channel -1 is all channels. The VIP viewer holds one grant past its end, two without an
        // end and one until 2099; the other viewer's single grant ended in 2020 and no longer
        // counts as VIP.
        const UserSession session = vip ? sessionWith({VipEntitlement{3, QStringLiteral("2020-01-01")},
                                                       VipEntitlement{-1, QString()}, VipEntitlement{5, QString()},
                                                       VipEntitlement{-1, QStringLiteral("2099-01-01")}})
                                        : sessionWith({VipEntitlement{-1, QStringLiteral("2020-01-01")}});
        ViewWindow view("Rectangle { color: Theme.background; property alias menu: menu\n"
                        "  property userSession session\n"
                        "  AccountMenu { id: menu; objectName: \"menu\"; x: 20; y: 20; width: 320; session: parent.session } }",
                        {{QStringLiteral("session"), QVariant::fromValue(session)}}, QSize(360, 420));
        QVERIFY(view.root);
        QTRY_VERIFY(view.item(QStringLiteral("account-menu-logout")));
        if (vip) {
            QVERIFY(!view.item(QStringLiteral("account-menu-name")));
            QCOMPARE(view.item(QStringLiteral("account-header-name"))->property("color").value<QColor>(),
                     QColor(QStringLiteral("#F4D398")));
            // A grant past its end still gets its line; the end decides on being a VIP, not on
            // being listed.
            QCOMPARE(view.text(QStringLiteral("vip-grant-0")), QStringLiteral("频道3 VIP 2020-01-01 到期"));
            QCOMPARE(view.text(QStringLiteral("vip-grant-1")), QStringLiteral("全频道VIP"));
            QCOMPARE(view.text(QStringLiteral("vip-grant-2")), QStringLiteral("频道5 VIP"));
            // The fourth grant runs until 2099 and is still left out, as the menu lists just the
            // first three.
            QVERIFY(!view.item(QStringLiteral("vip-grant-3")));
            QVERIFY(view.item(QStringLiteral("account-menu-renew")));
        } else {
            QCOMPARE(view.text(QStringLiteral("account-menu-name")), QStringLiteral("小满"));
            QVERIFY(view.item(QStringLiteral("account-menu-open-vip")));
            QVERIFY(!view.item(QStringLiteral("account-menu-renew")));
        }
        // The spy takes the signal by its text form, as item() returns a plain QQuickItem, which
        // has no openHome member.
        QSignalSpy home(view.item(QStringLiteral("menu")), SIGNAL(openHome()));
        QVERIFY(view.click(QStringLiteral("account-menu-home")));
        QVERIFY(view.click(QStringLiteral("account-menu-favorites")));
        // Home and favorites both come out as openHome, so two clicks make two signals.
        QCOMPARE(home.size(), 2);
        view.save(vip ? QStringLiteral("account-menu-vip.png") : QStringLiteral("account-menu.png"));
    }

    void failedLogoutStaysReadable()
    {
        // A logout the service refuses: the viewer is signed out all the
        // same, and the menu keeps showing why until its pop-up closes.
        StandInService refusing(QStringLiteral(R"({"auth.logout": [{"error": {"message": "网络异常", "detail": "logout"}}]})"));
        setAccountAuth(&refusing.auth());
        const SessionPtr session = awaitTask(refusing.auth().submitPasswordLogin(
            QStringLiteral("demo@tavik.test"), QStringLiteral("tavik-demo-2024"), false));
        HeaderSlice signedIn;
        signedIn.session = session;
        ViewWindow view("Rectangle { color: Theme.background; property headerSlice slice\n"
                        "  HeaderUserArea { objectName: \"area\"; x: 600; y: 12; width: 40; height: 40; slice: parent.slice } }",
                        {{QStringLiteral("slice"), QVariant::fromValue(signedIn)}}, QSize(1000, 600));
        QVERIFY(view.root);
        QVERIFY(view.click(QStringLiteral("header-account-avatar")));
        QTRY_VERIFY(view.item(QStringLiteral("account-menu-logout")));
        QVERIFY(view.click(QStringLiteral("account-menu-logout")));
        QTRY_VERIFY(view.item(QStringLiteral("account-menu-error")));
        QVERIFY(view.text(QStringLiteral("account-menu-error")).contains(QStringLiteral("网络异常")));
        QCOMPARE(refusing.requests(QStringLiteral("auth.logout")), 1);
        QVERIFY(!refusing.auth().session()->loggedIn);

        // The shell follows the emptied session: the header's avatar turns
        // signed out at once; the menu stays while open.
        view.root->setProperty("slice", QVariant::fromValue(HeaderSlice{}));
        QVERIFY(view.item(QStringLiteral("account-menu-error")));
        QQuickItem *avatar = view.item(QStringLiteral("header-account-avatar"));
        QVERIFY(avatar);
        QVERIFY(!avatar->property("signedIn").toBool());
        QCOMPARE(findItem(avatar, QStringLiteral("user-avatar-letter"))->property("text").toString(), QStringLiteral("登录"));
        // The menu still names the user who just signed out, though the slice no longer holds that
        // session.
        QCOMPARE(view.text(QStringLiteral("account-header-name")), QStringLiteral("演示用户"));
        QCOMPARE(view.item(QStringLiteral("account-menu-logout"))->property("label").toString(), QStringLiteral("退出登录"));
        view.save(QStringLiteral("account-menu-logout-failed.png"));
        // Only what still applies without a session: no VIP to renew or
        // buy, no mine page.
        for (const char *gone : {"account-menu-renew", "vip-grant-0", "account-menu-open-vip", "account-menu-home",
                                 "account-menu-favorites"})
            QVERIFY2(!view.item(QString::fromLatin1(gone)), gone);
        // The "登录" disc is there to click while the menu still shows.
        QVERIFY(view.item(QStringLiteral("header-login-avatar")));
        // The pointer leaves for the bottom left corner, far from the avatar at 600, 12, which
        // closes the pop-up.
        QTest::mouseMove(&view.window, QPoint(20, 580));
        QTRY_VERIFY(view.item(QStringLiteral("header-login-avatar")));
        QVERIFY(!view.item(QStringLiteral("account-menu-error")));
        // The refusing service ends with this function, so the shared one is put back for the
        // tests that follow.
        setAccountAuth(&m_service->auth());
    }

    void profileAndRecordsPages()
    {
        ContentSlice content;
        content.pageNameValue = QStringLiteral("个人资料");
        content.session = m_session;
        ViewWindow profile("ProfilePage { }", {{QStringLiteral("content"), QVariant::fromValue(content)}});
        QVERIFY(profile.root);
        // Row 6 is the last of the seven profile rows, so waiting for it lets the list fill up
        // before the picture is saved.
        QTRY_VERIFY(profile.item(QStringLiteral("profile-row-6")));
        profile.save(QStringLiteral("profile-page.png"));

        content.pageNameValue = QStringLiteral("VIP开通记录");
        ViewWindow records("VipRecordsPage { }", {{QStringLiteral("content"), QVariant::fromValue(content)}});
        QVERIFY(records.root);
        QTRY_VERIFY(records.item(QStringLiteral("vip-record-0")));
        QVERIFY(records.item(QStringLiteral("vip-record-header")));
        records.save(QStringLiteral("vip-records-page.png"));

        // A slice whose session was not set stands for a signed-out viewer: the prompt takes the
        // place of the rows.
        ContentSlice signedOut;
        signedOut.pageNameValue = QStringLiteral("个人资料");
        ViewWindow prompt("ProfilePage { }", {{QStringLiteral("content"), QVariant::fromValue(signedOut)}});
        QVERIFY(prompt.item(QStringLiteral("mine-login-prompt")));
        QVERIFY(!prompt.item(QStringLiteral("profile-row-0")));
        QCOMPARE(prompt.text(QStringLiteral("login-prompt-message")), QStringLiteral("你还未登录账号"));
    }
};

// These tests open windows, so they need a GUI application, unlike the menu and text tests with
// their QTEST_GUILESS_MAIN.
QTEST_MAIN(TestAccountViews)
#include "tst_account_views.moc"
