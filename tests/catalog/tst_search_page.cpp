// The search page's loader on the stand-in service: its states, the
// generation test, the chip labels and the texts it shows.
#include "CatalogCaches.h"
#include "QmlWarnings.h"
#include "PageCatalog.h"
#include "SearchController.h"
#include "SearchPageState.h"
#include "StandInService.h"
#include "WatchNavigation.h"

#include <QtTest>


using namespace tavik;
using namespace tavik::test;

namespace {
// Limit in milliseconds for the polling checks; they return as soon as the condition holds.
constexpr int kWait = 15000;

} // namespace

// Most tests drive a SearchController directly, with the service's catalogue passed in. The retry
// test goes through SearchPageState, which takes no catalogue and so needs setPageCatalog() first.
class TestSearchPage : public QObject {
    Q_OBJECT
    QList<WatchPageRequest> m_opened;

private slots:
    void initTestCase()
    {
        if (!StandInService::isBuilt())
            QSKIP("the stand-in service library is not built");
        setWatchPageOpener([this](const WatchPageRequest &request) { m_opened.append(request); });
    }
    void init() { failOnOwnQmlWarnings(); m_opened.clear(); }
    // Runs after the test's locals are gone, so the page catalogue no longer points at a destroyed
    // service when the next test begins.
    void cleanup() { setPageCatalog(nullptr); }

    // Each row becomes one run of chipLabels(). A number between the marks is taken out alone, so
    // "第12集" gives "12"; with no number, or no marks, the name stays whole.
    void chipLabels_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("第12集") << "第12集" << "12";
        QTest::newRow("第集 keeps its name") << "第集" << "第集";
        QTest::newRow("OVA") << "OVA" << "OVA";
        QTest::newRow("第3画") << "第3画" << "3";
        QTest::newRow("blanks around") << " 第 5 集 " << "5";
    }
    void chipLabels()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QCOMPARE(episodeChipLabel(name), label);
    }

    // Blanks alone count as no text, and HTML entities in a title are decoded.
    void textsShown()
    {
        QCOMPARE(textOrUnknown(QStringLiteral("  ")), QStringLiteral("未知"));
        QCOMPARE(textOrUnknown(QStringLiteral("日本")), QStringLiteral("日本"));
        QCOMPARE(hotSearchTitle(QStringLiteral("猫&amp;狗")), QStringLiteral("猫&狗"));
    }

    void blankKeywordSendsNothing()
    {
        StandInService service;
        SearchController controller(service.catalog(), QStringLiteral("   "));
        QCOMPARE(controller.state().keyword, QString());
        QVERIFY(!controller.state().loading);
        QVERIFY(!controller.state().result);
        // Gives a stray request time to arrive; without the pause, counts of zero would prove
        // little.
        QTest::qWait(200);
        QCOMPARE(service.requests(QStringLiteral("catalog.search_video")), 0);
        QCOMPARE(service.requests(QStringLiteral("catalog.get_video_list")), 0);
    }

    void hitsAndHotList()
    {
        StandInService service;
        SearchController controller(service.catalog(), QStringLiteral(" 星海旅人 "));
        QCOMPARE(controller.state().keyword, QStringLiteral("星海旅人"));
        // The constructor itself starts the load.
        QVERIFY(controller.state().loading);
        QTRY_VERIFY_WITH_TIMEOUT(!controller.state().loading, kWait);
        // The result may be dereferenced only after loading has ended; before that it can be
        // empty.
        const SearchResultData result = *controller.state().result;
        QVERIFY(!result.error);
        QCOMPARE(result.results.size(), 3);
        QCOMPARE(result.hot.size(), 10);
    }

    // The hot list is an extra: its failure leaves the result without an error, only with no hot
    // titles.
    void failedHotListLeavesTheHits()
    {
        StandInService service(QStringLiteral(R"({"catalog.get_video_list": [{"error": {"message": "热门失败"}}]})"));
        SearchController controller(service.catalog(), QStringLiteral("星海旅人"));
        QTRY_VERIFY_WITH_TIMEOUT(!controller.state().loading, kWait);
        QVERIFY(!controller.state().result->error);
        QCOMPARE(controller.state().result->results.size(), 3);
        QVERIFY(controller.state().result->hot.isEmpty());
    }

    void retryKeepsTheErrorUntilTheResult()
    {
        // The first search fails. The second is held back 400 ms, long enough to see the page
        // loading while it still shows the error.
        StandInService service(QStringLiteral(
            R"({"catalog.search_video": [{"error": {"message": "搜索失败", "detail": "busy"}}, {"delay_ms": 400}]})"));
        setPageCatalog(&service.catalog());
        SearchPageState page;
        page.setKeyword(QStringLiteral("星海旅人"));
        // The QML engine would make this call; here the object is built in C++, so the test does
        // it.
        page.componentComplete();
        QTRY_COMPARE_WITH_TIMEOUT(page.phase(), SearchPageState::Failed, kWait);
        QVERIFY(!page.errorHelpText().isEmpty());
        QList<SearchPageState::Phase> seen;
        // Connected only after the failure, so the list holds just what the retry causes. One
        // entry means a single change, straight to the results.
        connect(&page, &SearchPageState::contentChanged, this, [&] { seen.append(page.phase()); });
        page.retry();
        QVERIFY(page.controller()->state().loading);
        QCOMPARE(page.phase(), SearchPageState::Failed);
        QTRY_COMPARE_WITH_TIMEOUT(page.phase(), SearchPageState::Results, kWait);
        // Never the loading view in between.
        QCOMPARE(seen, QList<SearchPageState::Phase>{SearchPageState::Results});
        // The three hits for this keyword are split in two groups: two with details and one
        // related.
        QCOMPARE(page.details().size(), 2);
        QCOMPARE(page.related().size(), 1);
    }

    // The first search is delayed by 500 ms and overtaken by a second one, which has no scripted
    // delay.
    void newerLoadWins()
    {
        StandInService service(QStringLiteral(R"({"catalog.search_video": [{"delay_ms": 500}]})"));
        SearchController controller(service.catalog(), QStringLiteral("星海旅人"));
        controller.updateSearchInputs(service.catalog(), QStringLiteral("山海"));
        QVERIFY(!controller.state().result);
        QTRY_VERIFY_WITH_TIMEOUT(!controller.state().loading, kWait);
        QCOMPARE(controller.state().keyword, QStringLiteral("山海"));
        QCOMPARE(controller.state().result->results.size(), 1);
        // Longer than the 500 ms delay, so the overtaken answer has had time to come in. The
        // result must still be the newer one.
        QTest::qWait(700);
        QCOMPARE(controller.state().result->results.first().name, QStringLiteral("山海异闻"));
    }
};

QTEST_MAIN(TestSearchPage)
#include "tst_search_page.moc"
