// The shell's dialogs in the real shell (AppRoot with the root navigator) on
// the stand-in: the start-up announcements, the settings dialog driving the
// header, and the close-action dialog remembered in the settings file.
#include "AnnouncementStartup.h"
#include "QmlWarnings.h"
#include "CloseFlow.h"
#include "FakeClock.h"
#include "MainShellState.h"
#include "RootNavigator.h"
#include "RootWindow.h"
#include "SettingsPageState.h"
#include "ShellDialogs.h"
#include "StandInService.h"
#include "TempDataDir.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include "QuickFind.h"

#include <QtTest>
#include <csignal>
#include <memory>
#include <sys/resource.h>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {
constexpr int kWait = 15000;
const QString kScreens = QStringLiteral("shell-screens");

QString text(QQuickItem *item) { return item ? item->property("text").toString() : QString(); }

MainShellState *shellOf(const RootWindow &app)
{
    return app.item(QStringLiteral("main-shell"))->property("mainShellState").value<MainShellState *>();
}
} // namespace

class TestShellDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_data;
    std::unique_ptr<StandInService> m_service;

private slots:
    void initTestCase()
    {
        if (!StandInService::isBuilt())
            QSKIP("the stand-in service is not built");
        m_data = std::make_unique<TempDataDir>();
        m_service = std::make_unique<StandInService>();
        AppService *app = &m_service->app();
        AnnouncementSources::current().fetch = [app] { return app->fetchAnnouncements(); };
        SettingsPageServices::current().fetchHostConfig = [app] { return app->fetchHostConfig(); };
        SettingsPageServices::current().saveProxyConfig = [app](ProxyConfig p) {
            return app->saveProxyConfig(std::move(p));
        };
    }

    void init() { failOnOwnQmlWarnings(); SettingsStore::instance().resetForTest(); }

    void announcementsAppearAfterTwoSecondsAndPage()
    {
        VirtualTime time;
        RootWindow app;
        QVERIFY(app.root);
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        time.advance(1900ms);
        QTest::qWait(100);
        QVERIFY(!app.item(QStringLiteral("announcement-dialog")));
        time.advance(100ms);
        QTRY_VERIFY_WITH_TIMEOUT(app.item(QStringLiteral("announcement-dialog")), kWait);

        QQuickItem *title = app.item(QStringLiteral("announcement-title"));
        QQuickItem *previous = app.item(QStringLiteral("announcement-previous"));
        QQuickItem *main = app.item(QStringLiteral("announcement-main"));
        QCOMPARE(text(title), QStringLiteral("欢迎使用 Tavik 桌面版"));
        QVERIFY(previous->isVisible());
        QVERIFY(previous->property("disabled").toBool());
        QCOMPARE(main->property("label").toString(), QStringLiteral("下一条"));
        QTRY_VERIFY_WITH_TIMEOUT(app.item(QStringLiteral("announcement-html"))->implicitHeight() > 100, kWait);
        saveScreen(app.window, kScreens, QStringLiteral("announcement-1.png"));

        // A click beside the dialog does nothing.
        clickAt(&app.window, QPoint(20, 740));
        QTest::qWait(50);
        QVERIFY(app.item(QStringLiteral("announcement-dialog")));

        clickItem(app.window, main);
        QTRY_COMPARE(text(title), QStringLiteral("四月新番导视"));
        QVERIFY(!previous->property("disabled").toBool());
        saveScreen(app.window, kScreens, QStringLiteral("announcement-2.png"));
        clickItem(app.window, previous);
        QTRY_COMPARE(text(title), QStringLiteral("欢迎使用 Tavik 桌面版"));
        clickItem(app.window, main);
        QTRY_COMPARE(text(title), QStringLiteral("四月新番导视"));
        clickItem(app.window, main);
        QTRY_COMPARE(text(title), QStringLiteral("公告"));
        QCOMPARE(main->property("label").toString(), QStringLiteral("关闭"));
        saveScreen(app.window, kScreens, QStringLiteral("announcement-3.png"));

        // Two quick clicks close once.
        const QPoint closePoint = centreOf(main);
        clickAt(&app.window, closePoint);
        clickAt(&app.window, closePoint);
        QTRY_VERIFY(!app.item(QStringLiteral("announcement-dialog")));
        QVERIFY(shellOf(app)->announcementsSnoozedUntil().has_value());
        const QStringList log = m_data->lines(QStringLiteral("app.log"));
        QCOMPARE(log.filter(QStringLiteral("HOME affiche.load.ok count=3")).size(), 1);
        // Protocol-relative links came with https, and the link is inert.
        QVERIFY(m_service->requests(QStringLiteral("app.get_affiche")) >= 1);
    }

    void oneAnnouncementHasOnlyACentredClose()
    {
        // Time stands still: the start-up announcements stay away.
        VirtualTime time;
        RootWindow app;
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        int closes = 0;
        showAnnouncementDialog({Announcement{QStringLiteral("公告"), QString()}}, [&] { ++closes; });
        QTRY_VERIFY(app.item(QStringLiteral("announcement-dialog")));
        QVERIFY(!app.item(QStringLiteral("announcement-previous"))->isVisible());
        QQuickItem *main = app.item(QStringLiteral("announcement-main"));
        QCOMPARE(main->property("label").toString(), QStringLiteral("关闭"));
        QCOMPARE(main->x() + main->width() / 2, main->parentItem()->width() / 2);
        QVERIFY(app.item(QStringLiteral("announcement-empty"))->isVisible());
        saveScreen(app.window, kScreens, QStringLiteral("announcement-single.png"));
        clickItem(app.window, app.item(QStringLiteral("announcement-close")));
        QTRY_VERIFY(!app.item(QStringLiteral("announcement-dialog")));
        QCOMPARE(closes, 1);
    }

    void settingsDialogDrivesTheHeaderAndSavesAProxy()
    {
        // Time stands still: the start-up announcements stay away.
        VirtualTime time;
        RootWindow app;
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        MainShellState *shell = shellOf(app);
        shell->setHeaderOpacity(0.6);
        ShellDialogs::instance()->openSettings(shell);
        QTRY_VERIFY(app.item(QStringLiteral("settings-dialog")));
        QQuickItem *value = app.item(QStringLiteral("settings-opacity-value"));
        QCOMPARE(text(value), QStringLiteral("60%"));
        QTRY_VERIFY_WITH_TIMEOUT(app.item(QStringLiteral("settings-network"))->isVisible(), kWait);

        clickItem(app.window, app.item(QStringLiteral("settings-opacity-header")));
        QQuickItem *reset = app.item(QStringLiteral("settings-opacity-reset"));
        QTRY_VERIFY(reset && reset->isVisible());
        QTest::qWait(250);
        saveScreen(app.window, kScreens, QStringLiteral("settings-opacity.png"));
        clickItem(app.window, reset);
        QTRY_COMPARE(shell->controller()->header().headerOpacity, 0.0);
        QCOMPARE(text(value), QStringLiteral("0%"));

        // Folded again, so the network row fits without scrolling.
        clickItem(app.window, app.item(QStringLiteral("settings-opacity-header")));
        QTRY_VERIFY(!reset->isVisible());
        clickItem(app.window, app.item(QStringLiteral("settings-network-header")));
        QQuickItem *url = app.item(QStringLiteral("settings-proxy-url"));
        QTRY_VERIFY(url && url->isVisible());
        clickItem(app.window, app.item(QStringLiteral("settings-proxy-switch")));
        saveScreen(app.window, kScreens, QStringLiteral("settings-network.png"));
        clickItem(app.window, app.item(QStringLiteral("settings-proxy-save")));
        QTRY_COMPARE(text(app.item(QStringLiteral("settings-proxy-error"))), QStringLiteral("启用代理时必须填写代理地址"));
        saveScreen(app.window, kScreens, QStringLiteral("settings-proxy-error.png"));

        clickItem(app.window, url);
        for (const char c : QByteArray("http://me:pw@127.0.0.1:7890"))
            QTest::keyClick(&app.window, c);
        clickItem(app.window, app.item(QStringLiteral("settings-proxy-save")));
        QTRY_COMPARE_WITH_TIMEOUT(text(app.item(QStringLiteral("settings-proxy-info"))), QStringLiteral("代理配置已保存"), kWait);
        QCOMPARE(text(app.item(QStringLiteral("settings-proxy-status"))), QStringLiteral("当前：http://me:***@127.0.0.1:7890"));
        QCOMPARE(text(url), QStringLiteral("http://me:pw@127.0.0.1:7890"));
        saveScreen(app.window, kScreens, QStringLiteral("settings-proxy-saved.png"));

        // A click beside the dialog closes it.
        clickAt(&app.window, QPoint(20, 740));
        QTRY_VERIFY(!app.item(QStringLiteral("settings-dialog")));
    }

    void settingsCloseChoiceIsConfirmed()
    {
        // Time stands still: the start-up announcements stay away.
        VirtualTime time;
        RootWindow app;
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        ShellDialogs::instance()->openSettings(shellOf(app));
        QQuickItem *dropdown = nullptr;
        QTRY_VERIFY((dropdown = app.item(QStringLiteral("settings-close-dropdown"))));
        clickItem(app.window, dropdown);
        QQuickItem *option = nullptr;
        QTRY_VERIFY((option = app.item(QStringLiteral("settings-close-dropdown-option-minimize"))));
        QTest::qWait(100);
        saveScreen(app.window, kScreens, QStringLiteral("settings-close-menu.png"));
        clickItem(app.window, option);
        QTRY_COMPARE(dropdown->property("value").toString(), QStringLiteral("minimize"));
        QVERIFY(SettingsStore::instance().drain(std::chrono::milliseconds(5000)));
        const QJsonObject file = QJsonDocument::fromJson(m_data->read(QStringLiteral("player_settings.json"))).object();
        QCOMPARE(file.value(QStringLiteral("closeAction")).toString(), QStringLiteral("minimize"));
        QCOMPARE(file.value(QStringLiteral("closeActionConfirmed")).toBool(), true);
    }

    void closeDialogRemembersTheChoice()
    {
        // Time stands still: the start-up announcements stay away.
        VirtualTime time;
        // A first run: nothing chosen yet.
        m_data->write(QStringLiteral("player_settings.json"), "{}");
        SettingsStore::instance().resetForTest();
        RootWindow app;
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        CloseFlowServices &flow = CloseFlowServices::current();
        int hidden = 0;
        int exited = 0;
        const auto keepHide = flow.hideWindow;
        const auto keepExit = flow.exitApplication;
        flow.hideWindow = [&] { ++hidden; };
        flow.exitApplication = [&] { ++exited; };
        QQuickItem *context = app.item(QStringLiteral("main-shell"));

        // Cancelled: nothing happens, nothing saved.
        ShellDialogs::instance()->runCloseFlow(context);
        QTRY_VERIFY(app.item(QStringLiteral("close-action-dialog")));
        QVERIFY(app.item(QStringLiteral("close-action-exit"))->property("selected").toBool());
        saveScreen(app.window, kScreens, QStringLiteral("close-action.png"));
        clickItem(app.window, app.item(QStringLiteral("close-action-cancel")));
        QTRY_VERIFY(!app.item(QStringLiteral("close-action-dialog")));
        QCOMPARE(hidden + exited, 0);

        // The barrier dismisses it too.
        ShellDialogs::instance()->runCloseFlow(context);
        QTRY_VERIFY(app.item(QStringLiteral("close-action-dialog")));
        clickAt(&app.window, QPoint(20, 740));
        QTRY_VERIFY(!app.item(QStringLiteral("close-action-dialog")));
        QCOMPARE(hidden + exited, 0);

        // Minimise, remembered.
        ShellDialogs::instance()->runCloseFlow(context);
        QTRY_VERIFY(app.item(QStringLiteral("close-action-dialog")));
        clickItem(app.window, app.item(QStringLiteral("close-action-minimize")));
        clickItem(app.window, app.item(QStringLiteral("close-action-remember")));
        QTRY_VERIFY(app.item(QStringLiteral("close-action-remember"))->property("checked").toBool());
        saveScreen(app.window, kScreens, QStringLiteral("close-action-chosen.png"));
        clickItem(app.window, app.item(QStringLiteral("close-action-confirm")));
        QTRY_COMPARE(hidden, 1);
        QVERIFY(SettingsStore::instance().drain(std::chrono::milliseconds(5000)));
        const QJsonObject file = QJsonDocument::fromJson(m_data->read(QStringLiteral("player_settings.json"))).object();
        QCOMPARE(file.value(QStringLiteral("closeAction")).toString(), QStringLiteral("minimize"));
        QCOMPARE(file.value(QStringLiteral("closeActionConfirmed")).toBool(), true);

        // The settings dialog opened right after shows the choice just made
        // (its drop-down once came up blank here).
        ShellDialogs::instance()->openSettings(shellOf(app));
        QQuickItem *dropdown = nullptr;
        QTRY_VERIFY((dropdown = app.item(QStringLiteral("settings-close-dropdown"))));
        QTRY_COMPARE(dropdown->property("value").toString(), QStringLiteral("minimize"));
        clickAt(&app.window, QPoint(20, 740));
        QTRY_VERIFY(!app.item(QStringLiteral("settings-dialog")));

        // As in a new run: the file alone decides, without asking.
        SettingsStore::instance().resetForTest();
        ShellDialogs::instance()->runCloseFlow(context);
        QTRY_COMPARE(hidden, 2);
        QVERIFY(!app.item(QStringLiteral("close-action-dialog")));
        QCOMPARE(exited, 0);
        flow.hideWindow = keepHide;
        flow.exitApplication = keepExit;
    }

    // The data disk takes no more bytes (the kernel refuses writes past a
    // size, as a full disk refuses them): the header's opacity change cannot
    // be saved, and a note over the shell says so, once.
    void failedSaveShowsTheNoteOverTheShell()
    {
        VirtualTime time;
        // What the limit still lets the test's own log lines write, and a
        // settings file that cannot be rewritten under it.
        const qint64 limit = QFileInfo(m_data->file(QStringLiteral("app.log"))).size() + 64 * 1024;
        const QByteArray before = "{\n  \"padding\": \"" + QByteArray(limit + 64 * 1024, 'p') + "\"\n}";
        m_data->write(QStringLiteral("player_settings.json"), before);
        RootWindow app;
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        QQuickItem *toast = app.item(QStringLiteral("settings-save-failed-toast"));
        QVERIFY(toast && !toast->isVisible());
        MainShellState *shell = shellOf(app);
        shell->setHeaderOpacity(0.6);
        ShellDialogs::instance()->openSettings(shell);
        QTRY_VERIFY(app.item(QStringLiteral("settings-dialog")));
        clickItem(app.window, app.item(QStringLiteral("settings-opacity-header")));
        QQuickItem *reset = app.item(QStringLiteral("settings-opacity-reset"));
        QTRY_VERIFY(reset && reset->isVisible());

        rlimit previous{};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &previous), 0);
        const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        limited.rlim_cur = rlim_t(limit);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        clickItem(app.window, reset);
        QTRY_COMPARE(shell->controller()->header().headerOpacity, 0.0);
        // The opacity is saved a moment after the last change.
        time.advance(300ms);
        QTRY_VERIFY_WITH_TIMEOUT(toast->isVisible(), kWait);
        QVERIFY(SettingsStore::instance().drain(std::chrono::milliseconds(5000)));
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &previous), 0);
        std::signal(SIGXFSZ, previousSignal);

        QCOMPARE(text(app.item(QStringLiteral("settings-save-failed-text"))), QStringLiteral("设置保存失败，更改可能不会保留"));
        // Over the dialog, where the viewer looks.
        QVERIFY(toast->mapToScene(QPointF(0, 0)).y() > 600);
        saveScreen(app.window, kScreens, QStringLiteral("settings-save-failed.png"));
        QVERIFY(m_data->read(QStringLiteral("player_settings.json")) == before);
        for (const QString &name : QDir(m_data->dataDir()).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(!name.startsWith(QStringLiteral("player_settings.json.")), qPrintable(name));
        time.advance(5000ms);
        QVERIFY(!toast->isVisible());
        clickAt(&app.window, QPoint(20, 740));
        QTRY_VERIFY(!app.item(QStringLiteral("settings-dialog")));
        QFile::remove(m_data->file(QStringLiteral("player_settings.json")));
    }
};

QTEST_MAIN(TestShellDialogs)
#include "tst_shell_dialogs.moc"
