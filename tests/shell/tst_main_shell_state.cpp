#include "../core/startup/FakeHosts.h"
#include "AccountModels.h"
#include "FakeClock.h"
#include "MainShellState.h"
#include "RootNavigator.h"
#include "TempDataDir.h"
#include "error/AppError.h"
#include "services/AuthService.h"
#include "log/CrashLog.h"
#include "settings/SettingsStore.h"

#include <QQuickItem>
#include <QtTest>
#include <qcoro/qcorosignal.h>

using namespace tavik;
using namespace std::chrono_literals;

namespace {
// Lets a test finish a pending load when it wants to.
class Gate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// Services that record what the shell asks of them.
struct Recorder {
    std::shared_ptr<ValueSessionSource> sessions = std::make_shared<ValueSessionSource>();
    QList<double> saves;
    int announcementRuns = 0;
    int userRefreshRuns = 0;
    QList<QQuickItem *> closeContexts;

    ShellServices services(std::function<QCoro::Task<double>()> load = {})
    {
        ShellServices s;
        s.sessions = sessions;
        s.loadHeaderOpacity = load ? std::move(load) : []() -> QCoro::Task<double> { co_return 0.0; };
        s.saveHeaderOpacity = [this](double value) -> QCoro::Task<> {
            saves << value;
            co_return;
        };
        s.loadAnnouncementsOnStart = [this](MainShellState &) -> QCoro::Task<> {
            ++announcementRuns;
            co_return;
        };
        s.refreshUserOnStart = [this](MainShellState &) -> QCoro::Task<> {
            ++userRefreshRuns;
            co_return;
        };
        s.runCloseFlow = [this](QQuickItem *context) { closeContexts << context; };
        return s;
    }
};

std::function<QCoro::Task<double>()> storedOpacity(double value)
{
    return [value]() -> QCoro::Task<double> { co_return value; };
}

int crashEntries(const test::TempDataDir &data, const QString &tag)
{
    return QString::fromUtf8(data.read(QStringLiteral("crash.log"))).count("] " + tag);
}

SessionPtr signedIn(const QString &name)
{
    UserSession session;
    session.loggedIn = true;
    session.displayName = name;
    return std::make_shared<const UserSession>(session);
}
} // namespace

class TestMainShellState : public QObject {
    Q_OBJECT
private slots:
    void init() { resetCrashLogStateForTest(); }

    void setUpWritesItsStepsAndRestoresTheOpacity()
    {
        test::TempDataDir data;
        test::VirtualTime time;
        Recorder rec;
        MainShellState shell(rec.services(storedOpacity(0.35)));
        shell.setUp();
        QVERIFY(shell.controller());
        QCOMPARE(shell.controller()->state().headerOpacity(), 0.35);
        QVERIFY(rec.saves.isEmpty());
        QCOMPARE(rec.userRefreshRuns, 1);

        const QStringList log = data.lines(QStringLiteral("app.log"));
        QStringList steps;
        for (const QString &line : log)
            steps << line.section(QStringLiteral("] "), 1);
        const QStringList order{"HOME initState.start", "HOME viewModel.ok", "HOME headerOpacity.load.start",
                                "HOME headerOpacity.load.ok", "HOME initState.ok"};
        QCOMPARE(steps, order);
        shell.tearDown();
    }

    void opacityIsSavedOnceAfterTheLastChange_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<double>("shown");

        QTest::newRow("a drag") << QVariantList{0.1, 0.2, 0.3, 0.45} << 0.45;
        QTest::newRow("above one is one") << QVariantList{0.5, 1.7} << 1.0;
        QTest::newRow("below zero is zero") << QVariantList{-3} << 0.0;
        QTest::newRow("a numeric text") << QVariantList{QStringLiteral(" 0.25 ")} << 0.25;
        QTest::newRow("an unreadable text") << QVariantList{0.6, QStringLiteral("abc")} << 0.0;
        QTest::newRow("not a number") << QVariantList{0.6, qQNaN()} << 0.0;
        QTest::newRow("infinity") << QVariantList{qInf()} << 0.0;
    }

    void opacityIsSavedOnceAfterTheLastChange()
    {
        QFETCH(QVariantList, values);
        QFETCH(double, shown);
        test::VirtualTime time;
        Recorder rec;
        MainShellState shell(rec.services());
        shell.setUp();
        for (const QVariant &value : values) {
            shell.setHeaderOpacity(value);
            time.advance(100ms);
        }
        QCOMPARE(shell.controller()->state().headerOpacity(), shown);
        QVERIFY(rec.saves.isEmpty());
        time.advance(149ms);
        QVERIFY(rec.saves.isEmpty());
        time.advance(1ms);
        QCOMPARE(rec.saves, QList<double>{shown});
        time.advance(5s);
        QCOMPARE(rec.saves.size(), 1);
        // Tear-down writes the current value again, at once.
        shell.tearDown();
        QCOMPARE(rec.saves, (QList<double>{shown, shown}));
    }

    void tearDownWritesAtOnceAndCancelsThePendingSave()
    {
        test::VirtualTime time;
        Recorder rec;
        MainShellState shell(rec.services(storedOpacity(0.4)));
        shell.setUp();
        shell.setHeaderOpacity(0.8);
        QVERIFY(shell.hasPendingOpacitySave());
        shell.tearDown();
        QCOMPARE(rec.saves, QList<double>{0.8});
        time.advance(1s);
        QCOMPARE(rec.saves, QList<double>{0.8});
        QVERIFY(shell.controller()->isDisposed());
    }

    void tearDownWritesEvenWhenNothingWasPending()
    {
        test::VirtualTime time;
        Recorder rec;
        MainShellState shell(rec.services(storedOpacity(0.4)));
        shell.setUp();
        shell.tearDown();
        QCOMPARE(rec.saves, QList<double>{0.4});
        // A second tear-down, and the destructor, write nothing more.
        shell.tearDown();
        QCOMPARE(rec.saves.size(), 1);
    }

    void anUnreadableOpacityLeavesTheHeaderTransparent()
    {
        test::TempDataDir data;
        test::VirtualTime time;
        Recorder rec;
        MainShellState shell(rec.services([]() -> QCoro::Task<double> {
            throw AppError(QStringLiteral("设置读取失败"), QStringLiteral("headerOpacity"));
            co_return 1.0;
        }));
        shell.setUp();
        QCOMPARE(shell.controller()->state().headerOpacity(), 0.0);
        QCOMPARE(crashEntries(data, "HOME_HEADER_OPACITY_ERROR"), 1);
        QVERIFY(QString::fromUtf8(data.read("crash.log")).contains("设置读取失败: headerOpacity"));
        QVERIFY(!data.lines("app.log").join('\n').contains("headerOpacity.load.ok"));
        shell.tearDown();
        QCOMPARE(rec.saves, QList<double>{0.0});
    }

    void aLoadThatEndsAfterTearDownIsDropped()
    {
        test::VirtualTime time;
        Recorder rec;
        Gate gate;
        MainShellState shell(rec.services([&gate]() -> QCoro::Task<double> {
            co_await qCoro(&gate, &Gate::opened);
            co_return 0.9;
        }));
        shell.setUp();
        shell.tearDown();
        emit gate.opened();
        QCOMPARE(shell.controller()->state().headerOpacity(), 0.0);
    }

    void followsTheCurrentSession()
    {
        test::VirtualTime time;
        Recorder rec;
        MainShellState shell(rec.services());
        shell.setUp();
        const SessionPtr viewer = signedIn(QStringLiteral("观众"));
        rec.sessions->publish(viewer);
        QCOMPARE(shell.controller()->state().session(), viewer);
        QCOMPARE(shell.controller()->content().session, viewer);
        QCOMPARE(shell.controller()->header().session, viewer);
        rec.sessions->publish(nullptr);
        QCOMPARE(shell.controller()->state().session(), emptySession());
        shell.tearDown();
        rec.sessions->publish(signedIn(QStringLiteral("迟到")));
        QCOMPARE(shell.controller()->state().session(), emptySession());
    }

    // The program's wiring follows the account facade.
    void followsTheAccountFacade()
    {
        test::VirtualTime time;
        Recorder rec;
        AuthService auth;
        ShellServices services = rec.services();
        services.sessions = std::make_shared<AuthSessionSource>(auth);
        MainShellState shell(services);
        shell.setUp();
        QCOMPARE(shell.controller()->state().session(), auth.session());
        QSignalSpy published(shell.controller(), &ShellController::stateChanged);
        UserSession viewer;
        viewer.loggedIn = true;
        viewer.displayName = QStringLiteral("观众");
        auth.publishSession(viewer);
        QCOMPARE(shell.controller()->state().session(), auth.session());
        QVERIFY(shell.controller()->state().session()->loggedIn);
        auth.publishSession(emptySession());
        QCOMPARE(shell.controller()->state().session(), emptySession());
        QCOMPARE(published.count(), 2);
        shell.tearDown();
    }

    void announcementsStartTwoSecondsAfterSetUp()
    {
        test::VirtualTime time;
        Recorder rec;
        MainShellState shell(rec.services());
        shell.setUp();
        time.advance(1999ms);
        QCOMPARE(rec.announcementRuns, 0);
        time.advance(1ms);
        QCOMPARE(rec.announcementRuns, 1);
        QVERIFY(!shell.hasPendingAnnouncementTimer());
        time.advance(10s);
        QCOMPARE(rec.announcementRuns, 1);
        shell.tearDown();
    }

    void noAnnouncementsAfterTearDown()
    {
        test::VirtualTime time;
        Recorder rec;
        {
            MainShellState shell(rec.services());
            shell.setUp();
            time.advance(1s);
        }
        time.advance(5s);
        QCOMPARE(rec.announcementRuns, 0);
    }

    void userRefreshRetryIsArmedOnce()
    {
        test::VirtualTime time;
        Recorder rec;
        MainShellState shell(rec.services());
        shell.setUp();
        int retries = 0;
        QVERIFY(shell.scheduleUserRefreshRetry([&retries] { ++retries; }));
        QVERIFY(!shell.scheduleUserRefreshRetry([&retries] { retries += 100; }));
        time.advance(29999ms);
        QCOMPARE(retries, 0);
        time.advance(1ms);
        QCOMPARE(retries, 1);
        QVERIFY(!shell.scheduleUserRefreshRetry([&retries] { ++retries; }));
        shell.tearDown();
    }

    void tearDownCancelsTheUserRefreshRetry()
    {
        test::VirtualTime time;
        Recorder rec;
        MainShellState shell(rec.services());
        shell.setUp();
        int retries = 0;
        shell.scheduleUserRefreshRetry([&retries] { ++retries; });
        shell.tearDown();
        time.advance(60s);
        QCOMPARE(retries, 0);
    }

    void theWindowCloseRunsTheCloseFlowInTheNavigatorContext()
    {
        test::VirtualTime time;
        Recorder rec;
        test::FakeWindowHost window;
        ShellServices services = rec.services();
        services.window = &window;
        MainShellState shell(services);
        shell.setUp();

        RootNavigator::instance()->attach(nullptr);
        emit window.closeRequested();
        QVERIFY(rec.closeContexts.isEmpty());

        QQuickItem host;
        RootNavigator::instance()->attach(&host);
        emit window.closeRequested();
        QCOMPARE(rec.closeContexts, QList<QQuickItem *>{&host});

        shell.tearDown();
        emit window.closeRequested();
        QCOMPARE(rec.closeContexts.size(), 1);
        RootNavigator::instance()->attach(nullptr);
    }

    void operationsForwardToTheController()
    {
        test::VirtualTime time;
        Recorder rec;
        MainShellState shell(rec.services());
        shell.setUp();
        shell.selectChannel(QStringLiteral("动漫"), 2);
        shell.submitSearch(QStringLiteral(" 火影 "));
        QCOMPARE(shell.controller()->state().pageName(), QStringLiteral("搜索"));
        shell.leaveSearch();
        QCOMPARE(shell.controller()->state().pageName(), QStringLiteral("动漫"));
        QCOMPARE(shell.controller()->state().channelId(), std::optional<int>(2));
        shell.openShellPage(QStringLiteral("我的"));
        QCOMPARE(shell.controller()->state().pageName(), QStringLiteral("我的"));
        FilterQuery query;
        query.channelId = 4;
        query.channelName = QStringLiteral("电影");
        shell.openFilterPage(query);
        QCOMPARE(shell.controller()->state().channelId(), std::optional<int>(4));
        QCOMPARE(shell.controller()->state().filterQuery()->channelName, QStringLiteral("电影"));
        shell.goHome();
        QCOMPARE(shell.controller()->state().pageName(), QStringLiteral("首页"));
        shell.refreshShell();
        QCOMPARE(shell.controller()->state().refreshTick(), 1);
        shell.tearDown();
    }

    // The shell on the real settings file.
    void realSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<double>("restored");
        QTest::addColumn<int>("crashEntries");

        QTest::newRow("a stored value") << QByteArray(R"({"headerOpacity": 0.6})") << 0.6 << 0;
        QTest::newRow("a stored text") << QByteArray(R"({"headerOpacity": "0.3"})") << 0.3 << 0;
        QTest::newRow("an unreadable value") << QByteArray(R"({"headerOpacity": "abc"})") << 0.0 << 1;
        QTest::newRow("an unreadable object") << QByteArray(R"({"headerOpacity": {"a": 1}})") << 0.0 << 1;
        QTest::newRow("a broken file") << QByteArray(R"({"headerOpacity": 0.6,)") << 0.0 << 1;
        QTest::newRow("no file") << QByteArray() << 0.0 << 0;
    }

    void realSettingsFile()
    {
        QFETCH(QByteArray, file);
        QFETCH(double, restored);
        QFETCH(int, crashEntries);
        test::TempDataDir data;
        SettingsStore::instance().resetForTest();
        if (!file.isEmpty())
            data.write(QStringLiteral("player_settings.json"), file);

        ShellServices services = ShellServices::current();
        services.window = nullptr;
        services.sessions = std::make_shared<ValueSessionSource>();
        services.runCloseFlow = nullptr;
        auto shell = std::make_unique<MainShellState>(services);
        shell->setUp();
        QTRY_COMPARE(shell->controller()->state().headerOpacity(), restored);
        // An unreadable value leaves the header transparent and is reported once.
        QTRY_COMPARE(::crashEntries(data, "HOME_HEADER_OPACITY_ERROR"), crashEntries);

        if (file.endsWith(',')) {
            // A broken file is kept as it is: the save fails to the crash log.
            shell.reset();
            return;
        }
        test::VirtualTime time;
        shell->setHeaderOpacity(0.2);
        shell->setHeaderOpacity(0.75);
        time.advance(250ms);
        const auto stored = [&data] {
            const QByteArray bytes = data.read(QStringLiteral("player_settings.json"));
            return QJsonDocument::fromJson(bytes).object().value("headerOpacity").toDouble(-1);
        };
        QTRY_COMPARE(stored(), 0.75);
        shell->setHeaderOpacity(0.1);
        shell.reset();
        QTRY_COMPARE(stored(), 0.1);
    }
};

QTEST_MAIN(TestMainShellState)
#include "tst_main_shell_state.moc"
