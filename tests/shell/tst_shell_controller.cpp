#include "AccountModels.h"
#include "ShellController.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tavik;

namespace {
// The filter query a script's "filter" step opened last.
struct Script {
    FilterQueryPtr lastFilter;
    SessionPtr lastSession;
};

// Runs one step of a script: "submit:<text>", "text:<text>", "leave",
// "clear", "home", "open:<name>", "channel:<name>[:<id>]",
// "filter:<channel id>:<channel name>", "refresh", "opacity:<value>",
// "session:new", "session:same".
void run(ShellController &controller, Script &script, const QString &step)
{
    const qsizetype colon = step.indexOf(QLatin1Char(':'));
    const QString verb = colon < 0 ? step : step.left(colon);
    const QString arg = colon < 0 ? QString() : step.mid(colon + 1);
    if (verb == "submit") {
        controller.submitSearch(arg);
    } else if (verb == "text") {
        controller.setSearchText(arg);
    } else if (verb == "leave") {
        controller.leaveSearch();
    } else if (verb == "clear") {
        controller.clearSearch();
    } else if (verb == "home") {
        controller.goHome();
    } else if (verb == "open") {
        controller.openPage(arg);
    } else if (verb == "channel") {
        const QStringList parts = arg.split(QLatin1Char(':'));
        ChannelTabTarget target{parts.value(0), std::nullopt};
        if (parts.size() > 1)
            target.channelId = parts.value(1).toInt();
        controller.selectChannel(target);
    } else if (verb == "filter") {
        const QStringList parts = arg.split(QLatin1Char(':'));
        FilterQuery query;
        query.channelId = parts.value(0).toInt();
        query.channelName = parts.value(1);
        query.sort = QStringLiteral("hits");
        script.lastFilter = std::make_shared<const FilterQuery>(query);
        controller.openFilterPage(script.lastFilter);
    } else if (verb == "refresh") {
        controller.refreshShell();
    } else if (verb == "opacity") {
        controller.applyHeaderOpacity(arg.toDouble());
    } else if (verb == "session") {
        if (arg == "new" || !script.lastSession) {
            UserSession session;
            session.loggedIn = true;
            session.displayName = QStringLiteral("观众");
            script.lastSession = std::make_shared<const UserSession>(session);
        }
        controller.applySessionToShell(script.lastSession);
    } else {
        QFAIL(qPrintable("unknown step " + step));
    }
}

// Expected channel id: -1 stands for none.
std::optional<int> channelOf(int value) { return value < 0 ? std::nullopt : std::optional<int>(value); }
} // namespace

class TestShellController : public QObject {
    Q_OBJECT
private slots:
    void initialState()
    {
        ShellController controller;
        const ShellState &state = controller.state();
        QCOMPARE(state.pageName(), QStringLiteral("首页"));
        QVERIFY(state.searchText().isEmpty());
        QVERIFY(state.searchKeyword().isEmpty());
        QVERIFY(state.session() && !state.session()->loggedIn);
        QCOMPARE(state.headerOpacity(), 0.0);
        QCOMPARE(state.refreshTick(), 0);
        QVERIFY(!state.channelId());
        QVERIFY(!state.filterQuery());
        QCOMPARE(controller.returnPageName(), QStringLiteral("首页"));
    }

    void operations_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("searchText");
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("channel");       // -1: none
        QTest::addColumn<bool>("keepsFilter");  // the state holds the last opened query (else none)
        QTest::addColumn<int>("publishes");
        QTest::addColumn<QString>("returnPage");
        QTest::addColumn<int>("returnChannel"); // -1: none

        QTest::newRow("blanks around a keyword on home")
            << QStringList{"submit:  海贼王  "} << "搜索" << "  海贼王  " << "海贼王" << -1 << false << 1 << "首页" << -1;
        QTest::newRow("leaving the search returns home with an empty box")
            << QStringList{"submit:  海贼王  ", "leave"} << "首页" << "" << "" << -1 << false << 2 << "首页" << -1;
        QTest::newRow("a second search keeps the first return target")
            << QStringList{"channel:动漫:2", "submit:a", "submit:b"} << "搜索" << "b" << "b" << -1 << false << 3 << "动漫" << 2;
        QTest::newRow("leaving after two searches goes back to the channel")
            << QStringList{"channel:动漫:2", "submit:a", "submit:b", "leave"} << "动漫" << "" << "" << 2 << false << 4
            << "动漫" << 2;
        QTest::newRow("a blank submit on a channel page empties the box only")
            << QStringList{"channel:动漫:2", "text:   ", "submit:   "} << "动漫" << "" << "" << 2 << false << 3 << "首页" << -1;
        QTest::newRow("a blank submit with an empty box publishes nothing")
            << QStringList{"channel:动漫:2", "submit:   "} << "动漫" << "" << "" << 2 << false << 1 << "首页" << -1;
        QTest::newRow("a blank submit on the search page keeps the page")
            << QStringList{"submit:a", "submit: "} << "搜索" << "" << "" << -1 << false << 2 << "首页" << -1;
        QTest::newRow("filter, search, leave returns to the filter")
            << QStringList{"channel:动漫:2", "filter:2:动漫", "submit:x", "leave"} << "筛选" << "" << "" << 2 << true << 4
            << "筛选" << 2;
        QTest::newRow("a search from the filter page keeps the query")
            << QStringList{"filter:7:电影", "submit:x"} << "搜索" << "x" << "x" << -1 << true << 2 << "筛选" << 7;
        QTest::newRow("selecting the shown channel publishes nothing")
            << QStringList{"channel:动漫:2", "channel:动漫:2"} << "动漫" << "" << "" << 2 << false << 1 << "首页" << -1;
        QTest::newRow("selecting home while on home publishes nothing")
            << QStringList{"channel:首页"} << "首页" << "" << "" << -1 << false << 0 << "首页" << -1;
        QTest::newRow("a channel tab clears the filter and the search")
            << QStringList{"filter:2:动漫", "text:abc", "channel:电影:3"} << "电影" << "" << "" << 3 << false << 3 << "首页" << -1;
        QTest::newRow("opening a page clears channel and filter")
            << QStringList{"filter:2:动漫", "open:我的"} << "我的" << "" << "" << -1 << false << 2 << "首页" << -1;
        QTest::newRow("going home twice publishes once")
            << QStringList{"channel:动漫:2", "home", "home"} << "首页" << "" << "" << -1 << false << 2 << "首页" << -1;
        QTest::newRow("clearing on the search page clears the channel")
            << QStringList{"submit:a", "clear"} << "搜索" << "" << "" << -1 << false << 2 << "首页" << -1;
        QTest::newRow("typing keeps everything else")
            << QStringList{"channel:动漫:2", "text:海", "text:海贼", "text:海贼"} << "动漫" << "海贼" << "" << 2 << false << 3
            << "首页" << -1;
        QTest::newRow("the same opacity twice publishes once")
            << QStringList{"opacity:0.5", "opacity:0.5"} << "首页" << "" << "" << -1 << false << 1 << "首页" << -1;
        QTest::newRow("each refresh publishes")
            << QStringList{"refresh", "refresh"} << "首页" << "" << "" << -1 << false << 2 << "首页" << -1;
        QTest::newRow("the same session object publishes once")
            << QStringList{"session:new", "session:same"} << "首页" << "" << "" << -1 << false << 1 << "首页" << -1;
        QTest::newRow("an equal but new session object publishes")
            << QStringList{"session:new", "session:new"} << "首页" << "" << "" << -1 << false << 2 << "首页" << -1;
    }

    void operations()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, page);
        QFETCH(QString, searchText);
        QFETCH(QString, keyword);
        QFETCH(int, channel);
        QFETCH(bool, keepsFilter);
        QFETCH(int, publishes);
        QFETCH(QString, returnPage);
        QFETCH(int, returnChannel);

        ShellController controller;
        QSignalSpy published(&controller, &ShellController::stateChanged);
        Script script;
        for (const QString &step : steps)
            run(controller, script, step);

        const ShellState &state = controller.state();
        QCOMPARE(state.pageName(), page);
        QCOMPARE(state.searchText(), searchText);
        QCOMPARE(state.searchKeyword(), keyword);
        QCOMPARE(state.channelId(), channelOf(channel));
        QCOMPARE(state.filterQuery(), keepsFilter ? script.lastFilter : FilterQueryPtr());
        QCOMPARE(published.count(), publishes);
        QCOMPARE(controller.returnPageName(), returnPage);
        QCOMPARE(controller.returnChannelId(), channelOf(returnChannel));
    }

    // The return target of a search from the filter page is that very query.
    void returnTargetKeepsTheQueryObject()
    {
        ShellController controller;
        Script script;
        run(controller, script, "filter:2:动漫");
        run(controller, script, "submit:x");
        QCOMPARE(controller.returnFilterQuery(), script.lastFilter);
        run(controller, script, "leave");
        QCOMPARE(controller.state().filterQuery(), script.lastFilter);
        QCOMPARE(controller.returnFilterQuery(), script.lastFilter);
    }

    // Each layer's slice notifies only when it changed.
    void sliceNotifications_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("content");
        QTest::addColumn<bool>("channelBar");
        QTest::addColumn<bool>("header");

        QTest::newRow("typing rebuilds only the header") << QStringList{} << "text:海" << false << false << true;
        QTest::newRow("opacity rebuilds only the header") << QStringList{} << "opacity:0.3" << false << false << true;
        QTest::newRow("a refresh rebuilds only the page") << QStringList{} << "refresh" << true << false << false;
        QTest::newRow("a session reaches page and header") << QStringList{} << "session:new" << true << false << true;
        QTest::newRow("a search changes page, rail title and header")
            << QStringList{} << "submit:x" << true << true << true;
        QTest::newRow("a channel changes page and rail")
            << QStringList{} << "channel:动漫:2" << true << true << false;
        QTest::newRow("a filter of the shown channel keeps the rail title")
            << QStringList{"channel:动漫:2"} << "filter:2:动漫" << true << false << false;
        QTest::newRow("clearing an empty box changes nothing") << QStringList{} << "clear" << false << false << false;
    }

    void sliceNotifications()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, step);
        QFETCH(bool, content);
        QFETCH(bool, channelBar);
        QFETCH(bool, header);

        ShellController controller;
        Script script;
        for (const QString &s : setup)
            run(controller, script, s);
        QSignalSpy contentSpy(&controller, &ShellController::contentChanged);
        QSignalSpy railSpy(&controller, &ShellController::channelBarChanged);
        QSignalSpy headerSpy(&controller, &ShellController::headerChanged);
        run(controller, script, step);
        QCOMPARE(contentSpy.count(), content ? 1 : 0);
        QCOMPARE(railSpy.count(), channelBar ? 1 : 0);
        QCOMPARE(headerSpy.count(), header ? 1 : 0);
    }

    void channelBarSlice_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QString>("title");

        QTest::newRow("home") << QStringList{} << true << "首页";
        QTest::newRow("vip records hide the rail") << QStringList{"open:VIP开通记录"} << false << "VIP开通记录";
        QTest::newRow("filter shows its channel") << QStringList{"filter:2:动漫"} << true << "动漫";
        QTest::newRow("filter without a name shows home") << QStringList{"filter:2:"} << true << "首页";
        QTest::newRow("filter without a query shows home") << QStringList{"open:筛选"} << true << "首页";
        QTest::newRow("a channel page shows its name") << QStringList{"channel:电影:3"} << true << "电影";
    }

    void channelBarSlice()
    {
        QFETCH(QStringList, steps);
        QFETCH(bool, visible);
        QFETCH(QString, title);
        ShellController controller;
        Script script;
        for (const QString &s : steps)
            run(controller, script, s);
        QCOMPARE(controller.channelBar().visible, visible);
        QCOMPARE(controller.channelBar().title, title);
    }

    void pageKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasFilter");
        QTest::addColumn<int>("kind");

        QTest::newRow("search") << "搜索" << false << int(ShellPage::Search);
        QTest::newRow("filter") << "筛选" << true << int(ShellPage::Filter);
        QTest::newRow("filter without query") << "筛选" << false << int(ShellPage::FilterMissing);
        QTest::newRow("mine") << "我的" << false << int(ShellPage::Mine);
        QTest::newRow("profile") << "个人资料" << false << int(ShellPage::Profile);
        QTest::newRow("vip records") << "VIP开通记录" << false << int(ShellPage::VipRecords);
        QTest::newRow("home") << "首页" << false << int(ShellPage::Home);
        QTest::newRow("a channel") << "动漫" << false << int(ShellPage::Channel);
        QTest::newRow("names are exact texts") << "首页 " << false << int(ShellPage::Channel);
        QTest::newRow("case matters") << "vip开通记录" << false << int(ShellPage::Channel);
    }

    void pageKinds()
    {
        QFETCH(QString, name);
        QFETCH(bool, hasFilter);
        QFETCH(int, kind);
        QCOMPARE(int(pageKindFor(name, hasFilter)), kind);
    }

    // A channel page without a channel id is given 0.
    void contentSliceChannelIdDefaultsToZero()
    {
        ShellController controller;
        controller.openPage(QStringLiteral("动漫"));
        QVERIFY(!controller.content().hasChannelId());
        QCOMPARE(controller.content().channelIdOrZero(), 0);
    }

    void equalSlicesHashAlike()
    {
        ShellController a;
        ShellController b;
        a.setSearchText(QStringLiteral("x"));
        b.setSearchText(QStringLiteral("x"));
        QCOMPARE(a.header(), b.header());
        QCOMPARE(qHash(a.header()), qHash(b.header()));
        QCOMPARE(qHash(a.content()), qHash(b.content()));
        QCOMPARE(qHash(a.channelBar()), qHash(b.channelBar()));
        b.applyHeaderOpacity(0.2);
        QVERIFY(!(a.header() == b.header()));
    }

    void disposedControllerPublishesNothing()
    {
        ShellController controller;
        QSignalSpy published(&controller, &ShellController::stateChanged);
        controller.dispose();
        controller.refreshShell();
        controller.submitSearch(QStringLiteral("x"));
        QCOMPARE(published.count(), 0);
        QCOMPARE(controller.state().refreshTick(), 0);
    }
};

QTEST_GUILESS_MAIN(TestShellController)
#include "tst_shell_controller.moc"
