// The channel bar and the channel page on the stand-in service: the tabs and
// their highlight, the failed list and its retry, the top block with and
// without banners, the carousel, the quick filters and the sections.
#include "BannerCarouselState.h"
#include "QmlWarnings.h"
#include "CatalogCaches.h"
#include "CatalogScenario.h"
#include "ChannelBarState.h"
#include "ChannelFilterLinks.h"
#include "ChannelPageState.h"
#include "MainShellState.h"
#include "PageCatalog.h"
#include "PageWindow.h"
#include "PictureCache.h"
#include "StandInService.h"
#include "TempDataDir.h"
#include "WatchNavigation.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace tavik;
using namespace tavik::test;

namespace {

constexpr int kWait = 15000;

// A shell of the test's own (no services), whose controller the views drive.
struct TestShell {
    MainShellState state{ShellServices{}};
    TestShell() { state.setUp(); }
    ShellController *controller() { return state.controller(); }
};

ContentSlice channelContent(const QString &name, int channelId)
{
    ContentSlice content;
    content.pageNameValue = name;
    content.channelId = channelId;
    return content;
}

// The channel bar as the shell's rail shows it, following the shell's slice.
struct BarWindow : PageWindow {
    explicit BarWindow(TestShell &shell)
        : PageWindow(QStringLiteral("ChannelBar.qml"), [&shell](QQuickItem *bar) {
              bar->setProperty("shell", QVariant::fromValue(&shell.state));
              bar->setProperty("slice", QVariant::fromValue(shell.controller()->channelBar()));
              QObject::connect(shell.controller(), &ShellController::channelBarChanged, bar, [bar, &shell] {
                  bar->setProperty("slice", QVariant::fromValue(shell.controller()->channelBar()));
              });
          }, QSize(140, 686))
    {
    }
    ChannelBarState *bar() const { return page->findChild<ChannelBarState *>(); }
    QStringList tabNames() const
    {
        QStringList names;
        for (const QVariant &tab : bar()->tabs())
            names.append(tab.value<ChannelTabView>().name);
        return names;
    }
    // Tabs and the retry item as laid out.
    int entries() const
    {
        int count = 0;
        for (QQuickItem *item : findAllItems(page.get(), QStringLiteral("channel-tab-")))
            count += item->isVisible() ? 1 : 0;
        QQuickItem *failed = item(QStringLiteral("channel-load-failed"));
        return count + (failed && failed->isVisible() ? 1 : 0);
    }
};

struct ChannelWindow : PageWindow {
    ChannelWindow(TestShell &shell, const QString &name, int channelId)
        : PageWindow(QStringLiteral("ChannelPage.qml"), [&shell, name, channelId](QQuickItem *page) {
              page->setProperty("shell", QVariant::fromValue(&shell.state));
              page->setProperty("content", QVariant::fromValue(channelContent(name, channelId)));
          })
    {
    }
    ChannelPageState *state() const { return page->findChild<ChannelPageState *>(); }
};

} // namespace

class TestChannelPages : public QObject {
    Q_OBJECT

    CatalogPageRun m_run;
    QList<QString> &m_opened = m_run.opened;

private slots:
    void initTestCase()
    {
        if (!StandInService::isBuilt())
            QSKIP("the stand-in service library is not built");
        m_run.start();
    }
    void init() { failOnOwnQmlWarnings(); m_run.reset(); }
    void cleanup() { CatalogPageRun::finish(); }

    void quickFilterQueries_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("sort");
        const int all = int(QuickFilterField::All);
        const int sort = int(QuickFilterField::Sort);
        QTest::newRow("全部") << all << QString() << "default" << "default" << "default";
        QTest::newRow("热度最高") << sort << quickSortKey(QStringLiteral("热度最高")) << "default" << "default" << "hits";
        QTest::newRow("最新上线") << sort << quickSortKey(QStringLiteral("最新上线")) << "default" << "default" << "addtime";
        QTest::newRow("最好评") << sort << quickSortKey(QStringLiteral("最好评")) << "default" << "default" << "gold";
        QTest::newRow("最多播放") << sort << quickSortKey(QStringLiteral("最多播放")) << "default" << "default" << "weight";
        QTest::newRow("any other label") << sort << quickSortKey(QStringLiteral("别的")) << "default" << "default"
                                         << "weight";
        QTest::newRow("area") << int(QuickFilterField::Area) << "日本" << "日本" << "default" << "default";
        QTest::newRow("type") << int(QuickFilterField::Type) << "奇幻" << "default" << "奇幻" << "default";
    }
    void quickFilterQueries()
    {
        QFETCH(int, field);
        QFETCH(QString, value);
        QFETCH(QString, area);
        QFETCH(QString, type);
        QFETCH(QString, sort);
        const FilterQuery query = channelFilterQuery(2, QStringLiteral("国创"), QuickFilterField(field), value);
        QCOMPARE(query.channelId, 2);
        QCOMPARE(query.channelName, QStringLiteral("国创"));
        QCOMPARE(query.area, area);
        QCOMPARE(query.type, type);
        QCOMPARE(query.sort, sort);
        QCOMPARE(query.year, QStringLiteral("default"));
        QCOMPARE(query.charge, QStringLiteral("default"));
    }

    void everyChannelHasItsTab()
    {
        StandInService service;
        setPageCatalog(&service.catalog());
        TestShell shell;
        BarWindow bar(shell);
        QVERIFY(bar.page && bar.bar());
        QTRY_COMPARE_WITH_TIMEOUT(bar.tabNames().size(), 6, kWait);
        // The service's order, "首页" first.
        QCOMPARE(bar.tabNames(), QStringList({"首页", "番剧", "国创", "剧场版", "动画短片", "特摄"}));
        QTRY_COMPARE(bar.entries(), 6);
        QVERIFY(bar.item(QStringLiteral("channel-tab-首页"))->property("selected").toBool());

        // A tab opens its channel; the tab of the page shown does nothing.
        clickItem(*bar.window, bar.item(QStringLiteral("channel-tab-国创")));
        QTRY_COMPARE(shell.controller()->state().pageName(), QStringLiteral("国创"));
        QCOMPARE(shell.controller()->state().channelId(), std::optional<int>(2));
        QTRY_VERIFY(bar.item(QStringLiteral("channel-tab-国创"))->property("selected").toBool());
        QVERIFY(!bar.item(QStringLiteral("channel-tab-首页"))->property("selected").toBool());
        QSignalSpy published(shell.controller(), &ShellController::stateChanged);
        clickItem(*bar.window, bar.item(QStringLiteral("channel-tab-国创")));
        QTest::qWait(100);
        QCOMPARE(published.count(), 0);

        clickItem(*bar.window, bar.item(QStringLiteral("channel-tab-首页")));
        QTRY_COMPARE(shell.controller()->state().pageName(), QStringLiteral("首页"));
        QVERIFY(!shell.controller()->state().channelId());
        published.clear();
        clickItem(*bar.window, bar.item(QStringLiteral("channel-tab-首页")));
        QTest::qWait(100);
        QCOMPARE(published.count(), 0);
        QCOMPARE(service.requests(QStringLiteral("catalog.get_channels")), 1);
    }

    void tabLightsUpWhenTheListArrives()
    {
        StandInService service(QStringLiteral(R"({"catalog.get_channels": [{"delay_ms": 400}]})"));
        setPageCatalog(&service.catalog());
        TestShell shell;
        shell.state.selectChannel(QStringLiteral("剧场版"), 3);
        BarWindow bar(shell);
        QVERIFY(bar.page);
        QTest::qWait(100);
        QCOMPARE(bar.tabNames(), QStringList{QStringLiteral("首页")});
        QVERIFY(!bar.item(QStringLiteral("channel-tab-首页"))->property("selected").toBool());
        QTRY_VERIFY_WITH_TIMEOUT(bar.item(QStringLiteral("channel-tab-剧场版")), kWait);
        QVERIFY(bar.item(QStringLiteral("channel-tab-剧场版"))->property("selected").toBool());
    }

    void failedListOffersRetry()
    {
        StandInService service(QStringLiteral(
            R"({"catalog.get_channels": [{"error": {"message": "频道服务不可用"}}, {"delay_ms": 300}]})"));
        setPageCatalog(&service.catalog());
        TestShell shell;
        BarWindow bar(shell);
        QTRY_VERIFY_WITH_TIMEOUT(bar.bar()->failed(), kWait);
        QCOMPARE(bar.tabNames(), QStringList{QStringLiteral("首页")});
        QTRY_COMPARE(bar.entries(), 2);

        // While the retry runs the bar keeps what it shows.
        clickItem(*bar.window, bar.item(QStringLiteral("channel-load-failed")));
        QTRY_VERIFY(bar.bar()->isPending());
        QCOMPARE(bar.entries(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(!bar.bar()->failed(), kWait);
        QCOMPARE(bar.tabNames().size(), 6);
        QTRY_COMPARE(bar.entries(), 6);
        QCOMPARE(service.requests(QStringLiteral("catalog.get_channels")), 2);
    }

    void bannersWithoutBackdropsGiveTheSmallBlock()
    {
        const QString banners = listStep({bannerTitleJson(1001, QStringLiteral("甲"), false),
                                          bannerTitleJson(1002, QStringLiteral("乙"), false)});
        StandInService service(QStringLiteral(R"({"catalog.get_banners": [%1]})").arg(banners));
        setPageCatalog(&service.catalog());
        TestShell shell;
        ChannelWindow page(shell, QStringLiteral("番剧"), 1);
        QVERIFY(page.state());
        QTRY_COMPARE_WITH_TIMEOUT(page.state()->phase(), ChannelPageState::Content, kWait);
        QVERIFY(!page.state()->hasCarousel());
        QCOMPARE(page.item(QStringLiteral("channel-top-block"))->height(), 240.0);
        QCOMPARE(page.item(QStringLiteral("channel-filter-bar"))->y(), 120.0);
        QCOMPARE(page.item(QStringLiteral("channel-filter-bar"))->x(), 140.0);
        QVERIFY(!page.item(QStringLiteral("banner-carousel")));
    }

    void carouselListsFiveAndFollowsThePointer()
    {
        QStringList banners;
        for (int i = 0; i < 7; ++i)
            banners.append(bannerTitleJson(1001 + i, QStringLiteral("横幅%1").arg(i + 1), true));
        StandInService service(QStringLiteral(R"({"catalog.get_banners": [%1]})").arg(listStep(banners)));
        setPageCatalog(&service.catalog());
        TestShell shell;
        ChannelWindow page(shell, QStringLiteral("番剧"), 1);
        QVERIFY(QTest::qWaitForWindowExposed(page.window.get()));
        QTRY_COMPARE_WITH_TIMEOUT(page.state()->phase(), ChannelPageState::Content, kWait);
        QCOMPARE(page.item(QStringLiteral("channel-top-block"))->height(), 656.0);
        QCOMPARE(page.item(QStringLiteral("channel-filter-bar"))->y(), 530.0);
        QTRY_VERIFY(page.item(QStringLiteral("banner-carousel")));
        QTRY_COMPARE(findAllItems(page.page.get(), QStringLiteral("banner-list-item-")).size(), 5);
        auto *carousel = page.page->findChild<BannerCarouselState *>();
        QVERIFY(carousel);
        QCOMPARE(carousel->selectedIndex(), 0);
        // Its backdrops are warmed after its first frame.
        QTRY_COMPARE_WITH_TIMEOUT(service.pictureHits(QStringLiteral("/img/banner/")), 5, kWait);

        // Pointing at the third item shows its banner at once.
        QQuickItem *third = page.item(QStringLiteral("banner-list-item-2"));
        QVERIFY(page.pointAt(third, [&] { return carousel->selectedIndex() == 2; }));
        QCOMPARE(carousel->selected().id(), QStringLiteral("1003"));
        QTRY_VERIFY(findItem(third, QStringLiteral("banner-list-summary"))->isVisible());
        QCOMPARE(page.item(QStringLiteral("banner-carousel-backdrop"))->property("video").value<VideoView>().id(),
                 QStringLiteral("1003"));
        clickItem(*page.window, third);
        QTRY_COMPARE(m_opened, QList<QString>{QStringLiteral("1003")});

        // The same banners again keep the selection.
        carousel->setBanners(carousel->banners());
        QCOMPARE(carousel->selectedIndex(), 2);
        saveScreen(*page.window, QStringLiteral("catalog-screens"), QStringLiteral("channel-carousel.png"));
    }

    void quickFilterBarOpensTheFilter()
    {
        StandInService service(QStringLiteral(R"({"catalog.get_channel_detail": [%1]})").arg(optionsStep(1, 20)));
        setPageCatalog(&service.catalog());
        TestShell shell;
        ChannelWindow page(shell, QStringLiteral("番剧"), 1);
        QVERIFY(QTest::qWaitForWindowExposed(page.window.get()));
        QTRY_COMPARE_WITH_TIMEOUT(page.state()->phase(), ChannelPageState::Content, kWait);
        QCOMPARE(page.state()->areas().size(), 12);
        QTRY_COMPARE(findAllItems(page.page.get(), QStringLiteral("quick-filter-area-item-")).size(), 12);

        struct Link {
            QString item;
            QString area;
            QString type;
            QString sort;
        };
        const QList<Link> links{{QStringLiteral("quick-filter-sort-item-1"), "default", "default", "gold"},
                                {QStringLiteral("quick-filter-area-item-3"), QStringLiteral("地区4"), "default", "default"},
                                {QStringLiteral("quick-filter-type-item-1"), "default", QStringLiteral("奇幻"), "default"},
                                {QStringLiteral("quick-filter-type-all"), "default", "default", "default"}};
        for (const Link &link : links) {
            shell.state.selectChannel(QStringLiteral("番剧"), 1);
            QQuickItem *target = page.item(link.item);
            QVERIFY2(target, qPrintable(link.item));
            clickItem(*page.window, target);
            QTRY_COMPARE(shell.controller()->state().pageName(), QStringLiteral("筛选"));
            const FilterQueryPtr query = shell.controller()->state().filterQuery();
            QVERIFY(query);
            QCOMPARE(query->channelId, 1);
            QCOMPARE(query->channelName, QStringLiteral("番剧"));
            QCOMPARE(query->area, link.area);
            QCOMPARE(query->type, link.type);
            QCOMPARE(query->sort, link.sort);
            QCOMPARE(query->year, QStringLiteral("default"));
            QCOMPARE(query->charge, QStringLiteral("default"));
        }
    }

    void emptySectionIsNotShown()
    {
        // The page asks for "hits" first, then "addtime" and "gold".
        const QString hits = listStep(listTitles(1001, 10));
        StandInService service(QStringLiteral(R"({"catalog.get_video_list": [%1, %2, {"delay_ms": 50}]})")
                                   .arg(hits, listStep({})));
        setPageCatalog(&service.catalog());
        TestShell shell;
        ChannelWindow page(shell, QStringLiteral("番剧"), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!page.state()->bestRated().isEmpty(), kWait);
        QVERIFY(page.state()->newest().isEmpty());
        QQuickItem *newest = page.item(QStringLiteral("channel-section-newest"));
        QVERIFY(!newest->isVisible());
        QCOMPARE(newest->height(), 0.0);
        QVERIFY(page.item(QStringLiteral("channel-section-hot"))->isVisible());
        QVERIFY(page.item(QStringLiteral("channel-section-best"))->isVisible());

        // "查看更多" of a section: its sort, every other value "default".
        QQuickItem *best = page.item(QStringLiteral("channel-section-best"));
        auto *scroll = page.item(QStringLiteral("channel-scroll"));
        QQuickItem *more = findItem(best, QStringLiteral("video-section-more"));
        QVERIFY(more);
        // The sections above it may still be laying out their cards: scroll
        // until the button, once its place has settled, is really inside the
        // window.
        const QRect inside(QPoint(0, 0), page.window->size());
        QVERIFY(QTest::qWaitFor([&] {
            scroll->setProperty("contentY", best->y());
            return inside.contains(settledCentreOf(more));
        }));
        clickItem(*page.window, more);
        QTRY_COMPARE(shell.controller()->state().pageName(), QStringLiteral("筛选"));
        const FilterQueryPtr query = shell.controller()->state().filterQuery();
        QCOMPARE(query->sort, QStringLiteral("gold"));
        QCOMPARE(query->channelId, 1);
        QCOMPARE(query->area, QStringLiteral("default"));
    }

    void failedChannelShowsTheErrorAndRetries()
    {
        const QString failure = QStringLiteral(R"({"error": {"message": "频道暂不可用", "detail": "busy"}})");
        StandInService service(QStringLiteral(R"({"catalog.get_banners": [%1], "catalog.get_video_list": [%1, %1, %1],
            "catalog.get_channel_detail": [%1]})").arg(failure));
        setPageCatalog(&service.catalog());
        TestShell shell;
        ChannelWindow page(shell, QStringLiteral("番剧"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(page.state()->phase(), ChannelPageState::Failed, kWait);
        QVERIFY(page.state()->errorHelpText().contains(QStringLiteral("频道暂不可用")));
        QTRY_VERIFY(page.item(QStringLiteral("channel-error"))->isVisible());
        clickItem(*page.window, page.item(QStringLiteral("error-retry")));
        QTRY_COMPARE_WITH_TIMEOUT(page.state()->phase(), ChannelPageState::Content, kWait);
        QVERIFY(!page.state()->hot().isEmpty());
    }
};

QTEST_MAIN(TestChannelPages)
#include "tst_channel_pages.moc"
