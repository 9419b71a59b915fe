// The filter page on the stand-in service: the rows a query selects, a
// choice reloading only the results, another channel reloading the rows,
// the results' pages as the viewer scrolls, their footers and empty states.
#include "CatalogCaches.h"
#include "QmlWarnings.h"
#include "CatalogScenario.h"
#include "FilterPageState.h"
#include "FilterResultsState.h"
#include "MainShellState.h"
#include "PageCatalog.h"
#include "PageWindow.h"
#include "PictureCache.h"
#include "StandInService.h"
#include "TempDataDir.h"
#include "WatchNavigation.h"

#include <QtTest>

#include <memory>

using namespace tavik;
using namespace tavik::test;

namespace {

constexpr int kWait = 15000;
const QString kList = QStringLiteral("catalog.get_video_list");
const QString kOptions = QStringLiteral("catalog.get_channel_detail");
const QString kChannels = QStringLiteral("catalog.get_channels");

FilterQuery query(int channelId, const QString &name, const QString &sort = QStringLiteral("default"),
                  const QString &area = QStringLiteral("default"))
{
    FilterQuery q;
    q.channelId = channelId;
    q.channelName = name;
    q.sort = sort;
    q.area = area;
    return q;
}

ContentSlice filterContent(const FilterQuery &q)
{
    ContentSlice content;
    content.pageNameValue = QStringLiteral("筛选");
    content.channelId = q.channelId;
    content.filterQuery = std::make_shared<const FilterQuery>(q);
    return content;
}

// Made before the page, which is given it.
struct ShellHolder {
    MainShellState shell{ShellServices{}};
};

struct FilterWindow : ShellHolder, PageWindow {
    explicit FilterWindow(const FilterQuery &q)
        : PageWindow(QStringLiteral("FilterPage.qml"), [this, q](QQuickItem *page) {
              shell.setUp();
              page->setProperty("shell", QVariant::fromValue(&shell));
              page->setProperty("content", QVariant::fromValue(filterContent(q)));
          })
    {
    }
    FilterPageState *state() const { return page->findChild<FilterPageState *>(); }
    FilterResultsState *results() const { return state()->results(); }
    QQuickItem *chip(const QString &row, const QString &value) const
    {
        return item(QStringLiteral("filter-chip-%1-%2").arg(row, value));
    }
    bool chipSelected(const QString &row, const QString &value) const
    {
        QQuickItem *found = chip(row, value);
        return found && found->property("selected").toBool();
    }
    // The rows and the first page of results are in.
    bool settled() const
    {
        return state() && state()->phase() == FilterPageState::Rows && results()
               && results()->phase() != FilterResultsState::Loading;
    }
    QQuickItem *scroll() const { return item(QStringLiteral("filter-scroll-view")); }
    // How far the page scrolls, once the results are laid out.
    double scrollable() const { return scroll()->property("contentHeight").toDouble() - scroll()->height(); }
    // Scrolls so that `remaining` pixels are left below the visible part.
    void scrollToRemaining(double remaining)
    {
        QQuickItem *view = scroll();
        const double end = view->property("contentHeight").toDouble() - view->height();
        view->setProperty("contentY", std::max(0.0, end - remaining));
    }
    QString footerText() const
    {
        QQuickItem *text = item(QStringLiteral("filter-footer-text"));
        return text && text->parentItem()->isVisible() ? text->property("text").toString() : QString();
    }
};

} // namespace

class TestFilterPage : public QObject {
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

    void sectionQuerySelectsItsChips()
    {
        StandInService service;
        setPageCatalog(&service.catalog());
        FilterWindow page(query(1, QStringLiteral("番剧"), QStringLiteral("addtime")));
        QVERIFY(page.state());
        QTRY_VERIFY_WITH_TIMEOUT(page.settled(), kWait);
        QVERIFY(page.chipSelected(QStringLiteral("channel"), QStringLiteral("1")));
        for (const QString row : {"area", "type", "year", "charge"})
            QVERIFY2(page.chipSelected(row, QStringLiteral("default")), qPrintable(row));
        QVERIFY(page.chipSelected(QStringLiteral("sort"), QStringLiteral("addtime")));
        QVERIFY(!page.chipSelected(QStringLiteral("sort"), QStringLiteral("default")));
        // The channels of the service, the channel's own options.
        QCOMPARE(page.state()->channelOptions().size(), 5);
        QVERIFY(page.chip(QStringLiteral("area"), QStringLiteral("日本")));
        QVERIFY(page.chip(QStringLiteral("year"), QStringLiteral("2024")));
        QCOMPARE(page.results()->videos().size(), 20);
        QTRY_VERIFY(page.item(QStringLiteral("filter-video-card-1010")));
        saveScreen(*page.window, QStringLiteral("catalog-screens"), QStringLiteral("filter-page.png"));

        // A card opens its title.
        QQuickItem *card = page.item(QStringLiteral("filter-video-card-1010"));
        clickItem(*page.window, card);
        QTRY_COMPARE(m_opened, QList<QString>{QStringLiteral("1010")});
    }

    void aSortChoiceReloadsOnlyTheResults()
    {
        StandInService service;
        setPageCatalog(&service.catalog());
        FilterWindow page(query(1, QStringLiteral("番剧")));
        QTRY_VERIFY_WITH_TIMEOUT(page.settled(), kWait);
        QCOMPARE(service.requests(kList), 1);
        QCOMPARE(service.requests(kOptions), 1);
        QCOMPARE(service.requests(kChannels), 1);
        page.scrollToRemaining(2000);

        clickItem(*page.window, page.chip(QStringLiteral("sort"), QStringLiteral("gold")));
        QTRY_VERIFY(page.chipSelected(QStringLiteral("sort"), QStringLiteral("gold")));
        // Back at the top, the first page of the new order.
        QCOMPARE(page.scroll()->property("contentY").toDouble(), 0.0);
        QTRY_VERIFY_WITH_TIMEOUT(page.settled(), kWait);
        QCOMPARE(page.results()->controller()->state().sort, QStringLiteral("gold"));
        QCOMPARE(page.results()->controller()->state().page, 1);
        QCOMPARE(page.results()->videos().first().value<VideoView>().id(), QStringLiteral("1001"));
        QTest::qWait(200);
        QCOMPARE(service.requests(kList), 2);
        QCOMPARE(service.requests(kOptions), 1);
        QCOMPARE(service.requests(kChannels), 1);

        // The chip already selected sends nothing.
        clickItem(*page.window, page.chip(QStringLiteral("sort"), QStringLiteral("gold")));
        clickItem(*page.window, page.chip(QStringLiteral("channel"), QStringLiteral("1")));
        QTest::qWait(300);
        QCOMPARE(service.requests(kList), 2);
        QCOMPARE(service.requests(kOptions), 1);
        QCOMPARE(page.state()->phase(), FilterPageState::Rows);
    }

    void anotherChannelResetsTheRows()
    {
        StandInService service(QStringLiteral(R"({"catalog.get_channel_detail": [{"delay_ms": 0}, {"delay_ms": 300}]})"));
        setPageCatalog(&service.catalog());
        FilterWindow page(query(1, QStringLiteral("番剧"), QStringLiteral("hits"), QStringLiteral("日本")));
        QTRY_VERIFY_WITH_TIMEOUT(page.settled(), kWait);
        QVERIFY(page.chipSelected(QStringLiteral("area"), QStringLiteral("日本")));

        clickItem(*page.window, page.chip(QStringLiteral("channel"), QStringLiteral("2")));
        QTRY_COMPARE(page.state()->phase(), FilterPageState::Loading);
        QTRY_VERIFY(page.item(QStringLiteral("filter-loading"))->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(page.settled(), kWait);
        QVERIFY(page.chipSelected(QStringLiteral("channel"), QStringLiteral("2")));
        for (const QString row : {"area", "type", "year", "charge", "sort"})
            QVERIFY2(page.chipSelected(row, QStringLiteral("default")), qPrintable(row));
        QVERIFY(page.chip(QStringLiteral("area"), QStringLiteral("中国大陆")));
        QCOMPARE(service.requests(kOptions), 2);
        QCOMPARE(page.results()->controller()->state().channelId, 2);
    }

    void twentyThenNoneEndsTheList()
    {
        StandInService service(QStringLiteral(R"({"catalog.get_video_list": [%1, %2]})")
                                   .arg(listStep(listTitles(9001, 20)), listStep({})));
        setPageCatalog(&service.catalog());
        FilterWindow page(query(1, QStringLiteral("番剧")));
        QTRY_VERIFY_WITH_TIMEOUT(page.settled(), kWait);
        QCOMPARE(page.results()->footer(), FilterResultsState::MoreFooter);
        QTRY_VERIFY(page.item(QStringLiteral("filter-footer-more"))->isVisible());

        // More than 520 px still to go: nothing yet.
        QTRY_VERIFY(page.scrollable() > 700);
        page.scrollToRemaining(600);
        QTest::qWait(200);
        QCOMPARE(service.requests(kList), 1);
        page.scrollToRemaining(500);
        QTRY_COMPARE_WITH_TIMEOUT(page.results()->footer(), FilterResultsState::NoMoreFooter, kWait);
        QTRY_COMPARE(page.footerText(), QStringLiteral("没有更多了"));
        QCOMPARE(page.results()->videos().size(), 20);
        page.scrollToRemaining(0);
        page.scrollToRemaining(100);
        QTest::qWait(300);
        QCOMPARE(service.requests(kList), 2);
    }

    void scrollingLoadsTheNextPage()
    {
        // 番剧 has 21 titles: a second page of one.
        StandInService service;
        setPageCatalog(&service.catalog());
        FilterWindow page(query(1, QStringLiteral("番剧"), QStringLiteral("hits")));
        QTRY_VERIFY_WITH_TIMEOUT(page.settled(), kWait);
        QCOMPARE(page.results()->videos().size(), 20);
        QTRY_VERIFY(page.scrollable() > 700);
        page.scrollToRemaining(0);
        QTRY_COMPARE_WITH_TIMEOUT(page.results()->videos().size(), 21, kWait);
        QTRY_COMPARE(page.footerText(), QStringLiteral("没有更多了"));
        page.scrollToRemaining(0);
        QTRY_VERIFY(page.item(QStringLiteral("filter-video-card-1010")));
        saveScreen(*page.window, QStringLiteral("catalog-screens"), QStringLiteral("filter-page-end.png"));
        QCOMPARE(service.requests(kList), 2);
    }

    void shortListsAndEmptyOnes_data()
    {
        QTest::addColumn<int>("titles");
        QTest::addColumn<bool>("emptyText");
        QTest::addColumn<QString>("footer");
        QTest::newRow("three titles") << 3 << false << "没有更多了";
        QTest::newRow("nothing") << 0 << true << "";
    }
    void shortListsAndEmptyOnes()
    {
        QFETCH(int, titles);
        QFETCH(bool, emptyText);
        QFETCH(QString, footer);
        StandInService service(QStringLiteral(R"({"catalog.get_video_list": [%1]})").arg(listStep(listTitles(9001, titles))));
        setPageCatalog(&service.catalog());
        FilterWindow page(query(1, QStringLiteral("番剧")));
        QTRY_VERIFY_WITH_TIMEOUT(page.settled(), kWait);
        QTRY_COMPARE(page.item(QStringLiteral("filter-no-results"))->isVisible(), emptyText);
        QCOMPARE(page.footerText(), footer);
        QVERIFY(!page.item(QStringLiteral("filter-footer-more"))->isVisible());
        QVERIFY(!page.item(QStringLiteral("filter-footer-retry"))->isVisible());
    }

    void failedFurtherPageOffersARetry()
    {
        StandInService service(QStringLiteral(R"({"catalog.get_video_list": [%1, {"error": {"message": "列表失败"}}]})")
                                   .arg(listStep(listTitles(9001, 20))));
        setPageCatalog(&service.catalog());
        FilterWindow page(query(1, QStringLiteral("番剧")));
        QTRY_VERIFY_WITH_TIMEOUT(page.settled(), kWait);
        QTRY_VERIFY(page.scrollable() > 700);
        page.scrollToRemaining(0);
        QTRY_COMPARE_WITH_TIMEOUT(page.results()->footer(), FilterResultsState::RetryFooter, kWait);
        // The footer's change moves the view; that asks nothing more, nor
        // does scrolling on: the retry is the viewer's.
        page.scrollToRemaining(300);
        page.scrollToRemaining(0);
        QTest::qWait(300);
        QCOMPARE(service.requests(kList), 2);
        QCOMPARE(page.results()->footer(), FilterResultsState::RetryFooter);
        QCOMPARE(page.results()->videos().size(), 20);
        QQuickItem *retry = page.item(QStringLiteral("filter-footer-retry"));
        QTRY_VERIFY(retry->isVisible());
        QCOMPARE(retry->property("label").toString(), QStringLiteral("加载失败，点击重试"));
        page.scrollToRemaining(0);
        QTest::qWait(50);
        clickItem(*page.window, findItem(retry, QStringLiteral("list-footer-pill")));
        // From the first page again: the stand-in's own 番剧 list.
        QTRY_COMPARE_WITH_TIMEOUT(page.results()->footer(), FilterResultsState::MoreFooter, kWait);
        QCOMPARE(page.results()->controller()->state().page, 1);
        QCOMPARE(page.results()->videos().first().value<VideoView>().id(), QStringLiteral("1001"));
    }

    void failedOptionsShowTheError()
    {
        StandInService service(QStringLiteral(
            R"({"catalog.get_channels": [{"error": {"message": "频道失败", "detail": "busy"}}]})"));
        setPageCatalog(&service.catalog());
        FilterWindow page(query(1, QStringLiteral("番剧")));
        QTRY_COMPARE_WITH_TIMEOUT(page.state()->phase(), FilterPageState::Failed, kWait);
        QVERIFY(page.state()->errorHelpText().contains(QStringLiteral("频道失败")));
        QVERIFY(!page.results());
        QTRY_VERIFY(page.item(QStringLiteral("filter-error"))->isVisible());
        QVERIFY(page.item(QStringLiteral("back-link"))->isVisible());
        clickItem(*page.window, page.item(QStringLiteral("error-retry")));
        QTRY_VERIFY_WITH_TIMEOUT(page.settled(), kWait);

        // "返回" goes home.
        page.shell.selectChannel(QStringLiteral("番剧"), 1);
        clickItem(*page.window, page.item(QStringLiteral("back-link")));
        QTRY_COMPARE(page.shell.controller()->state().pageName(), QStringLiteral("首页"));
    }

    void allAreasAreOffered()
    {
        StandInService service(QStringLiteral(R"({"catalog.get_channel_detail": [%1]})").arg(optionsStep(1, 20)));
        setPageCatalog(&service.catalog());
        FilterWindow page(query(1, QStringLiteral("番剧")));
        QTRY_VERIFY_WITH_TIMEOUT(page.settled(), kWait);
        QCOMPARE(page.state()->areaOptions().size(), 21);
        QTRY_COMPARE(findAllItems(page.page.get(), QStringLiteral("filter-chip-area-")).size(), 21);
        QVERIFY(page.chip(QStringLiteral("area"), QStringLiteral("地区20")));
    }

    void channelZeroComesFirst()
    {
        StandInService service;
        setPageCatalog(&service.catalog());
        FilterWindow page(query(0, QStringLiteral("全部")));
        QTRY_VERIFY_WITH_TIMEOUT(page.settled(), kWait);
        const QVariantList channels = page.state()->channelOptions();
        QCOMPARE(channels.size(), 6);
        QCOMPARE(channels.first().value<FilterOption>().value, QStringLiteral("0"));
        QCOMPARE(channels.first().value<FilterOption>().label, QStringLiteral("全部"));
        QCOMPARE(channels.at(1).value<FilterOption>().label, QStringLiteral("番剧"));
        QVERIFY(page.chipSelected(QStringLiteral("channel"), QStringLiteral("0")));
        // Without options the area, type and year rows hold their first choice.
        QCOMPARE(page.state()->areaOptions().size(), 1);
        QCOMPARE(page.state()->yearOptions().size(), 1);
        QCOMPARE(service.requests(kOptions), 0);
    }

    void aLoginGivesThePageItsQueryAgain()
    {
        StandInService service;
        setPageCatalog(&service.catalog());
        const FilterQuery q = query(1, QStringLiteral("番剧"), QStringLiteral("hits"));
        FilterWindow page(q);
        QTRY_VERIFY_WITH_TIMEOUT(page.settled(), kWait);
        clickItem(*page.window, page.chip(QStringLiteral("charge"), QStringLiteral("paid")));
        QTRY_VERIFY(page.chipSelected(QStringLiteral("charge"), QStringLiteral("paid")));
        QCOMPARE(page.results()->selection().charge, std::optional<bool>(true));

        // The same query with another session: the page's choices give way.
        ContentSlice again = filterContent(q);
        again.session = std::make_shared<const UserSession>();
        page.page->setProperty("content", QVariant::fromValue(again));
        QTRY_VERIFY(page.chipSelected(QStringLiteral("charge"), QStringLiteral("default")));
        QCOMPARE(page.results()->selection().charge, std::nullopt);
        QCOMPARE(service.requests(kOptions), 1);
    }
};

QTEST_MAIN(TestFilterPage)
#include "tst_filter_page.moc"
