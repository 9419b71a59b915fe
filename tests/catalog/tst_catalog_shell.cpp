// The channel bar, the channel pages and the filter page in the program's
// own root view on the stand-in's demo catalogue, reached by clicking as a
// viewer would: every channel's tab and page, a quick filter, the filter
// page's next page on scrolling.
#include "AnnouncementStartup.h"
#include "QmlWarnings.h"
#include "CatalogCaches.h"
#include "ChannelBarState.h"
#include "ChannelPageState.h"
#include "FilterPageState.h"
#include "FilterResultsState.h"
#include "HomePageState.h"
#include "MainShellState.h"
#include "PageCatalog.h"
#include "PageWindow.h"
#include "RootWindow.h"
#include "RootNavigator.h"
#include "StandInService.h"
#include "TempDataDir.h"
#include "settings/SettingsStore.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace tavik;
using namespace tavik::test;

namespace {
constexpr int kWait = 15000;
const QString kScreens = QStringLiteral("catalog-screens");
} // namespace

class TestCatalogShell : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_data;
    std::unique_ptr<StandInService> m_service;

private slots:
    void init() { failOnOwnQmlWarnings(); }

    void initTestCase()
    {
        if (!StandInService::isBuilt())
            QSKIP("the stand-in service is not built");
        m_data = std::make_unique<TempDataDir>();
        SettingsStore::instance().resetForTest();
        m_service = std::make_unique<StandInService>();
        setPageCatalog(&m_service->catalog());
        // The start-up announcements would cover the pages.
        AnnouncementSources::current().fetch = []() -> QCoro::Task<QList<Announcement>> { co_return {}; };
        clearCatalogCaches();
    }
    void cleanupTestCase() { setPageCatalog(nullptr); }

    void channelsQuickFilterAndMorePages()
    {
        RootWindow app;
        QVERIFY(app.root);
        QVERIFY(QTest::qWaitForWindowExposed(&app.window));
        QTRY_VERIFY_WITH_TIMEOUT(app.item(QStringLiteral("channel-bar")), kWait);
        auto *bar = app.item(QStringLiteral("channel-bar"))->findChild<ChannelBarState *>();
        QTRY_COMPARE_WITH_TIMEOUT(bar->tabs().size(), 6, kWait);
        // Laid out in their column.
        QTRY_VERIFY(app.item(QStringLiteral("channel-tab-特摄")) && app.item(QStringLiteral("channel-tab-特摄"))->y() > 0);
        MainShellState *shell =
            app.item(QStringLiteral("main-shell"))->property("mainShellState").value<MainShellState *>();

        // Every channel of the demo catalogue: its tab opens its page, with
        // its banners and sections.
        const QStringList channels{"番剧", "国创", "剧场版", "动画短片", "特摄"};
        for (const QString &name : channels) {
            QTRY_VERIFY(app.item(QStringLiteral("channel-tab-") + name));
            clickItem(app.window, app.item(QStringLiteral("channel-tab-") + name));
            QTRY_COMPARE(shell->controller()->state().pageName(), name);
            QTRY_VERIFY(app.item(QStringLiteral("channel-page")));
            auto *page = app.item(QStringLiteral("channel-page"))->findChild<ChannelPageState *>();
            QTRY_VERIFY_WITH_TIMEOUT(page && page->phase() == ChannelPageState::Content && !page->bestRated().isEmpty(),
                                     kWait);
            QVERIFY2(page->hasCarousel(), qPrintable(name));
            QTRY_VERIFY2(app.item(QStringLiteral("banner-carousel")), qPrintable(name));
            QVERIFY(app.item(QStringLiteral("channel-section-hot"))->isVisible());
            QVERIFY(app.item(QStringLiteral("channel-section-newest"))->isVisible());
            QVERIFY(app.item(QStringLiteral("channel-section-best"))->isVisible());
            QTRY_VERIFY(app.item(QStringLiteral("channel-tab-") + name)->property("selected").toBool());
            QTest::qWait(300);
            saveScreen(app.window, kScreens, QStringLiteral("shell-channel-%1.png").arg(channels.indexOf(name)));
        }

        // A quick filter of 番剧 opens the filter page with that choice.
        clickItem(app.window, app.item(QStringLiteral("channel-tab-番剧")));
        QTRY_VERIFY_WITH_TIMEOUT(app.item(QStringLiteral("quick-filter-sort-item-1")), kWait);
        QTest::qWait(300);
        clickItem(app.window, app.item(QStringLiteral("quick-filter-sort-item-1")));
        QTRY_VERIFY_WITH_TIMEOUT(app.item(QStringLiteral("filter-page")), kWait);
        auto *filter = app.item(QStringLiteral("filter-page"))->findChild<FilterPageState *>();
        QTRY_VERIFY_WITH_TIMEOUT(filter->phase() == FilterPageState::Rows && filter->results()
                                     && filter->results()->phase() == FilterResultsState::Grid,
                                 kWait);
        QCOMPARE(filter->sort(), QStringLiteral("gold"));
        QVERIFY(app.item(QStringLiteral("filter-chip-sort-gold"))->property("selected").toBool());
        QVERIFY(app.item(QStringLiteral("filter-chip-channel-1"))->property("selected").toBool());
        // The bar keeps the filter's channel highlighted.
        QVERIFY(app.item(QStringLiteral("channel-tab-番剧"))->property("selected").toBool());
        QCOMPARE(filter->results()->videos().size(), 20);
        QTest::qWait(300);
        saveScreen(app.window, kScreens, QStringLiteral("shell-filter.png"));

        // Scrolling to the end loads the next page.
        QQuickItem *scroll = app.item(QStringLiteral("filter-scroll-view"));
        const QPoint inside = centreOf(scroll);
        for (int step = 0; step < 60 && filter->results()->videos().size() < 21; ++step) {
            QWheelEvent wheel(inside, app.window.mapToGlobal(inside), QPoint(), QPoint(0, -360), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&app.window, &wheel);
            QTest::qWait(30);
        }
        QTRY_COMPARE_WITH_TIMEOUT(filter->results()->videos().size(), 21, kWait);
        QTRY_COMPARE(filter->results()->footer(), FilterResultsState::NoMoreFooter);
        QTest::qWait(300);
        saveScreen(app.window, kScreens, QStringLiteral("shell-filter-end.png"));

        // "返回" leads home.
        scroll->setProperty("contentY", 0);
        QTest::qWait(100);
        clickItem(app.window, app.item(QStringLiteral("back-link")));
        QTRY_COMPARE(shell->controller()->state().pageName(), QStringLiteral("首页"));
    }

    // Leaving a channel page or the filter page for "首页" after a refresh:
    // the page on its way out loads nothing more, so the journal shows only
    // the home page's own two requests.
    void leavingAPageForHomeLoadsOnlyHome_data()
    {
        QTest::addColumn<bool>("fromFilter");
        QTest::newRow("channel page") << false;
        QTest::newRow("filter page") << true;
    }
    void leavingAPageForHomeLoadsOnlyHome()
    {
        QFETCH(bool, fromFilter);
        clearCatalogCaches();
        RootWindow app;
        QVERIFY(app.root);
        QTRY_VERIFY_WITH_TIMEOUT(app.item(QStringLiteral("channel-tab-番剧")) && app.item(QStringLiteral("channel-tab-番剧"))->y() > 0, kWait);
        MainShellState *shell =
            app.item(QStringLiteral("main-shell"))->property("mainShellState").value<MainShellState *>();
        clickItem(app.window, app.item(QStringLiteral("channel-tab-番剧")));
        QTRY_VERIFY(app.item(QStringLiteral("channel-page")));
        const auto channelShown = [&] {
            QQuickItem *page = app.item(QStringLiteral("channel-page"));
            auto *state = page ? page->findChild<ChannelPageState *>() : nullptr;
            return state && state->phase() == ChannelPageState::Content;
        };
        QTRY_VERIFY_WITH_TIMEOUT(channelShown(), kWait);
        const auto filterShown = [&] {
            QQuickItem *page = app.item(QStringLiteral("filter-page"));
            auto *state = page ? page->findChild<FilterPageState *>() : nullptr;
            return state && state->phase() == FilterPageState::Rows && state->results()
                && state->results()->phase() == FilterResultsState::Grid;
        };
        if (fromFilter) {
            QTRY_VERIFY_WITH_TIMEOUT(app.item(QStringLiteral("quick-filter-sort-item-1")), kWait);
            clickItem(app.window, app.item(QStringLiteral("quick-filter-sort-item-1")));
            QTRY_VERIFY_WITH_TIMEOUT(filterShown(), kWait);
            QCOMPARE(RootNavigator::instance()->routeCount(), 0);
        }
        const int loaded = m_service->journal().size();
        shell->refreshShell();
        // The refreshed page asks again; then the journal comes to rest.
        QTRY_VERIFY_WITH_TIMEOUT(m_service->journal().size() > loaded, kWait);
        QVERIFY(journalSettles());
        const int mark = m_service->journal().size();
        QCOMPARE(RootNavigator::instance()->routeCount(), 0);

        // The filter page's way home is its "返回"; the channel page's the 首页 tab.
        clickItem(app.window, app.item(fromFilter ? QStringLiteral("back-link") : QStringLiteral("channel-tab-首页")));
        QTRY_COMPARE(shell->controller()->state().pageName(), QStringLiteral("首页"));
        QTRY_VERIFY_WITH_TIMEOUT(app.item(QStringLiteral("home-page")), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(m_service->journal().size() >= mark + 2, kWait);
        QVERIFY(journalSettles());
        QStringList after = m_service->journal().mid(mark);
        after.sort();
        QCOMPARE(after, QStringList({QStringLiteral(R"(catalog.get_banners {"channel":"0"})"),
                                     QStringLiteral(R"(catalog.get_video_list {"channel":0,"page":1,"limit":10,"sort":"hits"})")}));
    }

    // With a service that takes 1.5 s a reply, clicking through every
    // channel leaves nothing behind: the pages left give up their requests
    // still waiting on the worker and start no second phase, so after the
    // last click only the page shown asks, and it is there within its own
    // requests' time and a second. Going back home (kept from the start)
    // asks for nothing at all.
    void pagesLeftAskForNothingMore()
    {
        constexpr qint64 kReplyMs = 1500;
        QStringList steps;
        for (int i = 0; i < 40; ++i)
            steps << QStringLiteral(R"({"delay_ms": %1})").arg(kReplyMs);
        const QString slow = QLatin1Char('[') + steps.join(u',') + QLatin1Char(']');
        StandInService service(QStringLiteral(R"({"catalog.get_channels": %1, "catalog.get_banners": %1,
            "catalog.get_video_list": %1, "catalog.get_channel_detail": %1})").arg(slow));
        setPageCatalog(&service.catalog());
        struct Restore {
            StandInService *plain;
            ~Restore() { setPageCatalog(&plain->catalog()); }
        } restore{m_service.get()};
        clearCatalogCaches();

        RootWindow app;
        QVERIFY(app.root);
        QTRY_VERIFY_WITH_TIMEOUT(app.item(QStringLiteral("channel-tab-特摄")) && app.item(QStringLiteral("channel-tab-特摄"))->y() > 0, kWait);
        const auto homeShown = [&] {
            QQuickItem *page = app.item(QStringLiteral("home-page"));
            auto *state = page ? page->findChild<HomePageState *>() : nullptr;
            return state && state->phase() == HomePageState::Banners;
        };
        QTRY_VERIFY_WITH_TIMEOUT(homeShown(), kWait);
        MainShellState *shell =
            app.item(QStringLiteral("main-shell"))->property("mainShellState").value<MainShellState *>();
        const QStringList channels{"番剧", "国创", "剧场版", "动画短片", "特摄"};
        const auto clickThrough = [&] {
            for (const QString &name : channels) {
                clickItem(app.window, app.item(QStringLiteral("channel-tab-") + name));
                QTRY_COMPARE(shell->controller()->state().pageName(), name);
            }
        };
        // The requests that reached the service after `since`.
        const auto askedSince = [&](qint64 since) {
            QStringList asked;
            for (const auto &[at, line] : service.timedJournal()) {
                if (at >= since)
                    asked << line;
            }
            return asked;
        };
        // Sent behind whatever the worker still holds: once it is answered,
        // every request queued before it has reached the service.
        const auto drainWorker = [&] {
            auto probe = service.catalog().fetchChannels();
            QVERIFY(QTest::qWaitFor([&] { return probe.isReady(); }, kWait));
        };

        clickThrough();
        const qint64 lastClick = QDateTime::currentMSecsSinceEpoch();
        const auto channelPage = [&] {
            QQuickItem *page = app.item(QStringLiteral("channel-page"));
            return page ? page->findChild<ChannelPageState *>() : nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(channelPage() && channelPage()->phase() == ChannelPageState::Content, kWait);
        const qint64 shown = QDateTime::currentMSecsSinceEpoch();
        QTRY_VERIFY_WITH_TIMEOUT(!channelPage()->bestRated().isEmpty(), kWait);
        QStringList asked = askedSince(lastClick);
        // Only 特摄's five: its banners, hot list and options, then its newest and best rated.
        QCOMPARE(asked.size(), 5);
        const QRegularExpression ofTheLastChannel(QStringLiteral(R"re("(channel|id)":"?5"?[,}])re"));
        for (const QString &line : asked)
            QVERIFY2(line.contains(ofTheLastChannel), qPrintable(asked.join(u'\n')));
        qint64 firstOwn = 0;
        for (const auto &[at, line] : service.timedJournal()) {
            if (at >= lastClick && !firstOwn)
                firstOwn = at;
        }
        QVERIFY2(shown - firstOwn <= 3 * kReplyMs + 1000, qPrintable(QString::number(shown - firstOwn)));

        // Through them all again, and home: it was kept from the start.
        clickThrough();
        clickItem(app.window, app.item(QStringLiteral("channel-tab-首页")));
        const qint64 homeClick = QDateTime::currentMSecsSinceEpoch();
        QTRY_COMPARE(shell->controller()->state().pageName(), QStringLiteral("首页"));
        QTRY_VERIFY_WITH_TIMEOUT(homeShown(), kWait);
        QVERIFY2(QDateTime::currentMSecsSinceEpoch() - homeClick <= 1000,
                 qPrintable(QString::number(QDateTime::currentMSecsSinceEpoch() - homeClick)));
        // From the moment the channel page has gone (its view is deleted
        // later than the click), nothing of it reaches the service.
        QTRY_VERIFY(!channelPage());
        const qint64 channelGone = QDateTime::currentMSecsSinceEpoch();
        drainWorker();
        asked = askedSince(channelGone);
        QCOMPARE(asked, QStringList{QStringLiteral("catalog.get_channels {}")});
    }

private:
    // True once no request has come for a short while (a load that is
    // under way asks within a few milliseconds of the one before).
    bool journalSettles()
    {
        for (int round = 0; round < 50; ++round) {
            const qsizetype seen = m_service->journal().size();
            QTest::qWait(250);
            if (m_service->journal().size() == seen)
                return true;
        }
        return false;
    }
};

QTEST_MAIN(TestCatalogShell)
#include "tst_catalog_shell.moc"
