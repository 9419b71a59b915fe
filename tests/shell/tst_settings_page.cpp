// The settings dialog's state: the opacity shown, the close action and the
// network proxy against the stand-in service.
#include "AwaitTask.h"
#include "SettingsPageState.h"
#include "StandInJournal.h"
#include "StandInService.h"
#include "TempDataDir.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace tavik;
using namespace tavik::test;

namespace {
struct Fixture {
    std::unique_ptr<StandInService> service;
    QStringList closeSaves;
    std::unique_ptr<SettingsPageState> page;

    explicit Fixture(const QString &scenario = QStringLiteral("{}"), double headerOpacity = 0.5)
    {
        service = std::make_unique<StandInService>(scenario);
        AppService *app = &service->app();
        SettingsPageServices s;
        s.fetchHostConfig = [app] { return app->fetchHostConfig(); };
        s.saveProxyConfig = [app](ProxyConfig proxy) { return app->saveProxyConfig(std::move(proxy)); };
        s.loadCloseAction = []() -> QCoro::Task<CloseActionChoice> {
            co_return CloseActionChoice{QStringLiteral("minimize"), false};
        };
        s.saveCloseAction = [this](QString action) -> QCoro::Task<> {
            closeSaves << action;
            co_return;
        };
        page = std::make_unique<SettingsPageState>(s);
        page->setHeaderOpacity(headerOpacity);
        page->setUp();
    }

    bool waitLoaded() { return QTest::qWaitFor([this] { return !page->state().loading; }, 15000); }
    bool waitSaved() { return QTest::qWaitFor([this] { return !page->state().saving; }, 15000); }
    int sends() const { return service->requests(QStringLiteral("app.update_host_config")); }
};
} // namespace

class TestSettingsPage : public QObject {
    Q_OBJECT

private slots:
    void percent_data()
    {
        QTest::addColumn<double>("opacity");
        QTest::addColumn<QString>("shown");
        QTest::newRow("half up") << 0.125 << "13%";
        QTest::newRow("rounds down") << 0.004 << "0%";
        QTest::newRow("clamped above") << 1.7 << "100%";
        QTest::newRow("clamped below") << -0.3 << "0%";
        QTest::newRow("whole") << 0.5 << "50%";
    }
    void percent()
    {
        QFETCH(double, opacity);
        QFETCH(QString, shown);
        SettingsPageServices none;
        none.fetchHostConfig = []() -> QCoro::Task<HostConfig> { co_return defaultHostConfig(); };
        none.loadCloseAction = []() -> QCoro::Task<CloseActionChoice> { co_return CloseActionChoice{}; };
        SettingsPageState page(none);
        page.setHeaderOpacity(opacity);
        page.setUp();
        QCOMPARE(page.state().opacityText(), shown);
        QVERIFY(page.state().opacity >= 0.0 && page.state().opacity <= 1.0);
    }

    void mask_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("shown");
        QTest::newRow("password") << "http://user:secret@127.0.0.1:7890" << "http://user:***@127.0.0.1:7890";
        QTest::newRow("at in password") << "socks5://u:p@ss@host:1080/x" << "socks5://u:***@host:1080/x";
        QTest::newRow("user only") << "http://user@host:1" << "http://user@host:1";
        QTest::newRow("no user") << "http://127.0.0.1:7890" << "http://127.0.0.1:7890";
        QTest::newRow("at in path") << "http://host:1/a@b" << "http://host:1/a@b";
        QTest::newRow("no scheme") << "u:pw@host:8080" << "u:***@host:8080";
    }
    void mask()
    {
        QFETCH(QString, url);
        QFETCH(QString, shown);
        QCOMPARE(maskProxyPassword(url), shown);
    }

    void opacityEditsReachTheShell()
    {
        Fixture f;
        QSignalSpy edits(f.page.get(), &SettingsPageState::opacityEdited);
        f.page->setSettingsOpacity(0.3);
        f.page->setSettingsOpacity(0.0); // "恢复默认"
        QCOMPARE(edits.size(), 2);
        QCOMPARE(edits.at(1).at(0).toDouble(), 0.0);
        QCOMPARE(f.page->state().opacityText(), QStringLiteral("0%"));
    }

    void closeActionLoadedAndSaved()
    {
        Fixture f;
        QVERIFY(QTest::qWaitFor([&] { return f.page->state().closeAction == QLatin1String("minimize"); }, 5000));
        f.page->setCloseActionFromSettings(QStringLiteral("exit"));
        QCOMPARE(f.page->state().closeAction, QStringLiteral("exit"));
        QCOMPARE(f.closeSaves, QStringList{QStringLiteral("exit")});
    }

    void proxy_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("sends");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("fieldAfter");
        QTest::addColumn<QString>("statusAfter");

        QTest::newRow("on with a blank address") << "{}" << true << "   " << 0
            << "启用代理时必须填写代理地址" << "" << "   " << "待保存";
        QTest::newRow("off sends the trimmed address") << "{}" << false << "  http://127.0.0.1:7890  " << 1
            << "" << "代理已关闭" << "http://127.0.0.1:7890" << "未启用";
        QTest::newRow("returned address shown, password masked") << "{}" << true
            << " http://me:pw@127.0.0.1:7890 " << 1 << "" << "代理配置已保存"
            << "http://me:pw@127.0.0.1:7890" << "http://me:***@127.0.0.1:7890";
        QTest::newRow("failure keeps the inputs") << "{}" << true << "not a proxy" << 1
            << "代理地址格式不正确" << "" << "not a proxy" << "待保存";
        QTest::newRow("service returns its own address") << R"({"app.update_host_config": [{"data":)"
            R"( {"status": "ok", "config": {"network_proxy": {"enabled": true, "url": "http://10.0.0.1:3128",)"
            R"( "effective_url": ""}}}}]})" << true << "http://10.0.0.1:3128/" << 1 << "" << "代理配置已保存"
            << "http://10.0.0.1:3128" << "待保存";
    }
    void proxy()
    {
        QFETCH(QString, scenario);
        QFETCH(bool, enabled);
        QFETCH(QString, typed);
        QFETCH(int, sends);
        QFETCH(QString, error);
        QFETCH(QString, info);
        QFETCH(QString, fieldAfter);
        QFETCH(QString, statusAfter);
        if (!StandInService::isBuilt())
            QSKIP("the stand-in service is not built");
        TempDataDir data;
        Fixture f(scenario);
        QVERIFY(f.waitLoaded());
        QCOMPARE(f.page->state().statusText(), QStringLiteral("未启用"));
        f.page->setProxyEnabled(enabled);
        f.page->setProxyUrl(typed);
        awaitTask(f.page->saveProxy());
        QVERIFY(f.waitSaved());
        QCOMPARE(f.sends(), sends);
        QVERIFY2(f.page->state().error.contains(error), qPrintable(f.page->state().error));
        QCOMPARE(f.page->state().error.isEmpty(), error.isEmpty());
        QCOMPARE(f.page->state().info, info);
        QCOMPARE(f.page->state().proxyUrl, fieldAfter);
        QCOMPARE(f.page->state().proxyEnabled, enabled);
        QCOMPARE(f.page->state().statusText(), statusAfter);
    }

    void secondPressWhileSavingDoesNothing()
    {
        if (!StandInService::isBuilt())
            QSKIP("the stand-in service is not built");
        TempDataDir data;
        Fixture f(QStringLiteral(R"({"app.update_host_config": [{"delay_ms": 300}]})"));
        QVERIFY(f.waitLoaded());
        f.page->setProxyEnabled(true);
        f.page->setProxyUrl(QStringLiteral("http://127.0.0.1:7890"));
        f.page->saveProxySettings();
        QVERIFY(f.page->state().saving);
        f.page->saveProxySettings();
        QVERIFY(f.waitSaved());
        QCOMPARE(f.sends(), 1);
        QCOMPARE(f.page->state().info, QStringLiteral("代理配置已保存"));
    }

    void failedLoadShowsTheErrorWithDefaults()
    {
        if (!StandInService::isBuilt())
            QSKIP("the stand-in service is not built");
        TempDataDir data;
        Fixture f(QStringLiteral(R"({"app.get_host_config": [{"error": {"message": "服务暂时不可用"}}]})"));
        QVERIFY(f.waitLoaded());
        QVERIFY(!f.page->state().error.isEmpty());
        QCOMPARE(f.page->state().statusText(), QStringLiteral("未启用"));
        QCOMPARE(f.page->state().proxyUrl, QString());
    }

    void closedPageIgnoresTheReply()
    {
        if (!StandInService::isBuilt())
            QSKIP("the stand-in service is not built");
        TempDataDir data;
        Fixture f(QStringLiteral(R"({"app.get_host_config": [{"delay_ms": 200}]})"));
        QPointer<SettingsPageState> page = f.page.get();
        f.page.reset();
        QTest::qWait(0);
        QVERIFY(!page);
        // The stand-in still answers; nothing may touch the gone page.
        QVERIFY(QTest::qWaitFor([&] { return f.service->requests(QStringLiteral("app.get_host_config")) == 1; }, 5000));
    }
};

QTEST_MAIN(TestSettingsPage)
#include "tst_settings_page.moc"
