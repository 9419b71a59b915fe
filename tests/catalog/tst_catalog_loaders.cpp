// The catalogue loaders against the stand-in service: shared caches and
// in-flight loads, failures, trimming, stale loads, the filter and the
// result list.
#include "CatalogCaches.h"
#include "ChannelPageController.h"
#include "FilterController.h"
#include "HomeDashboardController.h"
#include "OversizedScenario.h"
#include "StandInService.h"
#include "TempDataDir.h"
#include "AwaitTask.h"
#include "VideoListController.h"
#include "models/ServiceText.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;

namespace {

constexpr int kWait = 15000;

int logLines(const TempDataDir &data, const QString &text)
{
    int count = 0;
    for (const QString &line : data.lines(QStringLiteral("app.log"))) {
        if (line.contains(text))
            ++count;
    }
    return count;
}

bool hasAllFourLists(const ChannelPageData &data)
{
    return !data.banners.isEmpty() && !data.hot.isEmpty() && !data.newest.isEmpty() && !data.bestRated.isEmpty();
}

} // namespace

class TestCatalogLoaders : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDataDir> m_data;

private slots:
    void initTestCase()
    {
        if (!StandInService::isBuilt())
            QSKIP("the stand-in service library is not built");
        m_data = std::make_unique<TempDataDir>();
    }

    void init() { clearCatalogCaches(); }

    void sameHomeKeyAsksOnce()
    {
        StandInService service;
        const int starts = logLines(*m_data, QStringLiteral("HOME dashboard.load.start"));
        HomeDashboardController first(service.catalog(), 0);
        // A second page while the first load is under way shares it.
        HomeDashboardController meanwhile(service.catalog(), 0);
        QVERIFY(first.state().loading);
        QTRY_VERIFY_WITH_TIMEOUT(!first.state().loading && !meanwhile.state().loading, kWait);
        const HomeDashboardData data = *first.state().data;
        QVERIFY(!data.error);
        QCOMPARE(data.banners.size(), 5);
        QCOMPARE(data.hot.size(), 10);
        QCOMPARE(*meanwhile.state().data, data);

        // Shown again with the same key: the cached dashboard at once.
        HomeDashboardController again(service.catalog(), 0);
        QVERIFY(!again.state().loading);
        QCOMPARE(*again.state().data, data);
        QCOMPARE(again.state().selectedBanner, 0);

        QCOMPARE(service.requests(QStringLiteral("catalog.get_banners")), 1);
        QCOMPARE(service.requests(QStringLiteral("catalog.get_video_list")), 1);
        QCOMPARE(logLines(*m_data, QStringLiteral("HOME dashboard.load.start")), starts + 1);
        QCOMPARE(logLines(*m_data, QStringLiteral("HOME dashboard.load.ok banners=5 hot=10")), 1);
    }

    // A reply far longer than asked for, with a 10 MB title: the home page
    // keeps the ten it asked for and the texts a view can lay out.
    void oversizedHomeReplyIsCut()
    {
        StandInService service(oversizedListScenario(20000, 10 * 1024 * 1024, 20000));
        const QString okLine = QStringLiteral("HOME dashboard.load.ok banners=5 hot=10");
        const int okBefore = logLines(*m_data, okLine);
        HomeDashboardController home(service.catalog(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!home.state().loading, 60000);
        const HomeDashboardData data = *home.state().data;
        QVERIFY2(!data.error, qPrintable(data.error.text()));
        QCOMPARE(data.hot.size(), 10);
        QCOMPARE(data.hot.last().id, QStringLiteral("10"));
        const VideoInfo &first = data.hot.first();
        QCOMPARE(first.name.size(), kServiceNameLength);
        QVERIFY(first.name.endsWith(QChar(0x2026)));
        QVERIFY(first.name.startsWith(QStringLiteral("ttt")));
        QCOMPARE(first.summary.size(), kServiceBodyLength);
        QVERIFY(first.summary.endsWith(QChar(0x2026)));
        QCOMPARE(data.hot.at(1).name, QStringLiteral("标题2"));
        QCOMPARE(logLines(*m_data, okLine), okBefore + 1);
    }

    // Every list asked for by count is cut to it, whoever loads it.
    void listsAreCutToTheAskedCount()
    {
        StandInService service(oversizedListScenario(500));
        VideoListController list(service.catalog(), 0, QStringLiteral("default"), QStringLiteral("default"),
                                 QStringLiteral("default"), std::nullopt, QStringLiteral("hits"));
        QTRY_VERIFY_WITH_TIMEOUT(!list.state().loading, kWait);
        QCOMPARE(list.state().items.size(), 20);
        QCOMPARE(list.state().items.last().id, QStringLiteral("20"));
    }

    void failedHomeLoadIsNotKept()
    {
        StandInService service(QStringLiteral(
            R"({"catalog.get_banners": [{"error": {"message": "服务繁忙", "detail": "banner backend down"}}]})"));
        HomeDashboardController failed(service.catalog(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!failed.state().loading, kWait);
        QVERIFY(failed.state().data);
        QVERIFY(failed.state().data->error);
        QVERIFY(failed.state().data->banners.isEmpty());
        QVERIFY(failed.state().data->hot.isEmpty());
        QVERIFY(failed.state().data->error.helpText().contains(QStringLiteral("服务繁忙")));
        QCOMPARE(logLines(*m_data, QStringLiteral("HOME dashboard.load.error 服务繁忙")), 1);
        QVERIFY(!homeCaches().results.contains(homeDashboardKey(&service.catalog(), 0)));
        QVERIFY(!homeCaches().inFlight.contains(homeDashboardKey(&service.catalog(), 0)));

        // The same key asks again, and this time it loads.
        HomeDashboardController later(service.catalog(), 0);
        QVERIFY(later.state().loading);
        QTRY_VERIFY_WITH_TIMEOUT(!later.state().loading, kWait);
        QVERIFY(!later.state().data->error);
        QCOMPARE(service.requests(QStringLiteral("catalog.get_banners")), 2);

        // A retry forgets what is kept under the key and asks again.
        failed.retryHomeDashboard();
        QVERIFY(failed.state().loading);
        QVERIFY(!failed.state().data);
        QTRY_VERIFY_WITH_TIMEOUT(!failed.state().loading, kWait);
        QVERIFY(!failed.state().data->error);
        QCOMPARE(service.requests(QStringLiteral("catalog.get_banners")), 3);
    }

    void nineKeysLeaveEight()
    {
        StandInService service;
        HomeDashboardController home(service.catalog(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!home.state().loading, kWait);
        for (int tick = 2; tick <= 9; ++tick) {
            home.updateHomeInputs(service.catalog(), tick);
            QVERIFY(home.state().loading);
            QVERIFY(!home.state().data);
            QTRY_VERIFY_WITH_TIMEOUT(!home.state().loading, kWait);
        }
        QCOMPARE(homeCaches().results.size(), 8);
        QCOMPARE(homeCaches().inFlight.size(), 8);
        QVERIFY(!homeCaches().results.contains(homeDashboardKey(&service.catalog(), 1)));
        QVERIFY(homeCaches().results.contains(homeDashboardKey(&service.catalog(), 2)));
        QCOMPARE(homeCaches().results.keys().front(), homeDashboardKey(&service.catalog(), 2));

        // The first key is asked again; an unchanged input does nothing.
        home.updateHomeInputs(service.catalog(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!home.state().loading, kWait);
        QCOMPARE(service.requests(QStringLiteral("catalog.get_banners")), 10);
        const quint64 generation = home.generation();
        home.updateHomeInputs(service.catalog(), 1);
        QCOMPARE(home.generation(), generation);
    }

    void bannerSelection()
    {
        StandInService service;
        HomeDashboardController home(service.catalog(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!home.state().loading, kWait);
        QSignalSpy published(&home, &HomeDashboardController::stateChanged);
        home.selectBanner(3);
        home.selectBanner(3);
        QCOMPARE(published.count(), 1);
        QCOMPARE(home.state().selectedBanner, 3);
        // A reload starts again at the first banner.
        home.retryHomeDashboard();
        QTRY_VERIFY_WITH_TIMEOUT(!home.state().loading, kWait);
        QCOMPARE(home.state().selectedBanner, 0);
    }

    // A disposed loader publishes nothing, and what of its load still waits
    // on the worker is never sent; nothing of the load is kept.
    void disposedLoaderPublishesNothing()
    {
        StandInService service(QStringLiteral(R"({"catalog.get_banners": [{"delay_ms": 200}]})"));
        QVERIFY(!awaitTask(service.catalog().fetchChannels()).isEmpty()); // the bridge is up
        HomeDashboardController home(service.catalog(), 0);
        QSignalSpy published(&home, &HomeDashboardController::stateChanged);
        // The banners are with the service, the hot list waits behind them.
        QTRY_COMPARE_WITH_TIMEOUT(service.requests(QStringLiteral("catalog.get_banners")), 1, kWait);
        home.disposeLoader();
        const QString key = homeDashboardKey(&service.catalog(), 0);
        QVERIFY(!homeCaches().inFlight.contains(key));
        // Asked behind whatever the worker still holds.
        QVERIFY(!awaitTask(service.catalog().fetchChannels()).isEmpty());
        QCOMPARE(service.requests(QStringLiteral("catalog.get_banners")), 1); // with the service already
        QCOMPARE(service.requests(QStringLiteral("catalog.get_video_list")), 0);
        QVERIFY(!homeCaches().results.contains(key));
        QCOMPARE(published.count(), 0);
        QVERIFY(home.state().loading);
    }

    // A channel left during its first phase publishes nothing of it: its
    // requests still waiting are given up, its second phase never starts and
    // nothing of it is kept, so that coming back asks again.
    void channelSwitchDuringFirstPhase()
    {
        StandInService service(QStringLiteral(R"({"catalog.get_banners": [{"delay_ms": 400}]})"));
        QVERIFY(!awaitTask(service.catalog().fetchChannels()).isEmpty()); // the bridge is up
        ChannelPageController page(service.catalog(), 1, 0, QStringLiteral("番剧"));
        QList<ChannelPageViewState> seen;
        connect(&page, &ChannelPageController::stateChanged, this, [&] { seen.append(page.state()); });
        QVERIFY(page.state().loading);
        // Channel 1's banners are with the service, its other two requests wait behind them.
        QTRY_COMPARE_WITH_TIMEOUT(service.requests(QStringLiteral("catalog.get_banners")), 1, kWait);
        page.updateChannelPageInputs(service.catalog(), 2, 0, QStringLiteral("国创"));
        QCOMPARE(page.state().channelId, 2);
        QTRY_VERIFY_WITH_TIMEOUT(page.state().data && hasAllFourLists(*page.state().data), kWait);
        // Channel 2 showed its first phase on its own before the rest.
        bool firstPhaseShown = false;
        for (const ChannelPageViewState &state : seen) {
            QCOMPARE(state.channelId, 2);
            if (state.data && !state.data->hot.isEmpty() && state.data->newest.isEmpty())
                firstPhaseShown = true;
        }
        QVERIFY(firstPhaseShown);

        // Of channel 1 only its banners reached the service (they were there
        // before the switch); the three title lists are all channel 2's.
        const QString keyOfOne = channelPageKey(&service.catalog(), 1, 0);
        QVERIFY(!channelCaches().results.contains(keyOfOne));
        QVERIFY(!channelCaches().inFlight.contains(keyOfOne));
        QCOMPARE(service.requests(QStringLiteral("catalog.get_banners")), 2);
        QCOMPARE(service.requests(QStringLiteral("catalog.get_video_list")), 3);
        QCOMPARE(service.requests(QStringLiteral("catalog.get_channel_detail")), 1);
        for (const QString &line : service.journal().filter(QStringLiteral("catalog.get_video_list")))
            QVERIFY2(line.contains(QStringLiteral(R"("channel":2)")), qPrintable(line));

        // Back to channel 1: it loads afresh, whole.
        page.updateChannelPageInputs(service.catalog(), 1, 0, QStringLiteral("番剧"));
        QVERIFY(page.state().loading);
        QTRY_VERIFY_WITH_TIMEOUT(page.state().data && hasAllFourLists(*page.state().data), kWait);
        QVERIFY(page.state().data->options);
        QVERIFY(!page.state().data->error);
        QCOMPARE(service.requests(QStringLiteral("catalog.get_video_list")), 6);
        QCOMPARE(service.requests(QStringLiteral("catalog.get_banners")), 3);
    }

    // Overtaken once its first phase is in, a channel load starts no second
    // phase: its page is shown with the first lists.
    void overtakenChannelLoadStopsBeforeItsSecondPhase()
    {
        StandInService service(QStringLiteral(R"({"catalog.get_channel_detail": [{"delay_ms": 300}]})"));
        ChannelPageController page(service.catalog(), 1, 0, QStringLiteral("番剧"));
        // Its three first requests are with the service (the options last,
        // slowly); then the viewer moves on.
        QTRY_VERIFY_WITH_TIMEOUT(service.requests(QStringLiteral("catalog.get_channel_detail")) == 1, kWait);
        page.updateChannelPageInputs(service.catalog(), 2, 0, QStringLiteral("国创"));
        QTRY_VERIFY_WITH_TIMEOUT(page.state().data && hasAllFourLists(*page.state().data), kWait);
        const QString keyOfOne = channelPageKey(&service.catalog(), 1, 0);
        QTRY_VERIFY_WITH_TIMEOUT(channelCaches().results.contains(keyOfOne), kWait);
        const ChannelPageData one = *channelCaches().results.value(keyOfOne);
        QVERIFY(!one.hot.isEmpty() && one.options);
        QVERIFY(one.newest.isEmpty() && one.bestRated.isEmpty());
        for (const QString &line : service.journal().filter(QStringLiteral("catalog.get_video_list"))) {
            if (line.contains(QStringLiteral(R"("channel":1)")))
                QVERIFY2(line.contains(QStringLiteral(R"("sort":"hits")")), qPrintable(line));
        }
    }

    void failedChannelPageIsKeptUntilRetry()
    {
        StandInService service(QStringLiteral(
            R"({"catalog.get_channel_detail": [{"error": {"message": "频道详情失败"}}]})"));
        ChannelPageController page(service.catalog(), 1, 0, QStringLiteral("番剧"));
        QTRY_VERIFY_WITH_TIMEOUT(page.state().data && !page.state().data->bestRated.isEmpty(), kWait);
        // Every list that loaded is kept beside the failure.
        QVERIFY(page.state().data->error);
        QVERIFY(!page.state().data->options);
        QVERIFY(hasAllFourLists(*page.state().data));

        ChannelPageController again(service.catalog(), 1, 0, QStringLiteral("番剧"));
        QVERIFY(!again.state().loading);
        QVERIFY(again.state().data->error);
        QCOMPARE(service.requests(QStringLiteral("catalog.get_channel_detail")), 1);

        again.retryChannelPage();
        QVERIFY(again.state().loading);
        QTRY_VERIFY_WITH_TIMEOUT(!again.state().loading && again.state().data->options, kWait);
        QVERIFY(!again.state().data->error);
        QCOMPARE(service.requests(QStringLiteral("catalog.get_channel_detail")), 2);
    }

    void filterOptions()
    {
        StandInService service;
        FilterQuery query;
        query.channelId = 0;
        query.channelName = QStringLiteral("全部");
        query.sort = QStringLiteral("hits");
        query.year = QStringLiteral("2024");
        FilterController filter(service.catalog(), 0, query);
        QCOMPARE(filter.state().year, QStringLiteral("default"));
        QCOMPARE(filter.state().sort, QStringLiteral("hits"));
        QTRY_VERIFY_WITH_TIMEOUT(!filter.state().loading, kWait);
        QCOMPARE(filter.state().data->channels.size(), 5);
        QVERIFY(!filter.state().data->options);
        QCOMPARE(service.requests(QStringLiteral("catalog.get_channels")), 1);
        QCOMPARE(service.requests(QStringLiteral("catalog.get_channel_detail")), 0);

        QSignalSpy published(&filter, &FilterController::stateChanged);
        filter.selectFilterValue(FilterController::Field::Sort, QStringLiteral("hits"));
        QCOMPARE(published.count(), 0);
        filter.selectFilterValue(FilterController::Field::Area, QStringLiteral("日本"));
        QCOMPARE(published.count(), 1);

        filter.selectFilterChannel(filter.state().data->channels.front());
        QCOMPARE(filter.state().area, QStringLiteral("default"));
        QTRY_VERIFY_WITH_TIMEOUT(!filter.state().loading, kWait);
        QVERIFY(filter.state().data->options);
        QVERIFY(!filter.state().data->options->areas.isEmpty());

        // Given the page's description again: the viewer's choice goes back
        // to the query's; the options stay for the same channel.
        filter.selectFilterValue(FilterController::Field::Year, QStringLiteral("2024"));
        FilterQuery same;
        same.channelId = int(filter.state().channelId);
        same.channelName = filter.state().channelName;
        const int detailRequests = service.requests(QStringLiteral("catalog.get_channel_detail"));
        filter.updateFilterQuery(service.catalog(), 0, same);
        QCOMPARE(filter.state().year, QStringLiteral("default"));
        QVERIFY(!filter.state().loading);
        QVERIFY(filter.state().data);
        QCOMPARE(service.requests(QStringLiteral("catalog.get_channel_detail")), detailRequests);
    }

    void videoListPages()
    {
        StandInService service;
        VideoListController list(service.catalog(), 0, QStringLiteral("default"), QStringLiteral("default"),
                                 QStringLiteral("default"), std::nullopt, QStringLiteral("hits"));
        QVERIFY(list.state().loading);
        list.loadMoreVideos();
        QTRY_VERIFY_WITH_TIMEOUT(!list.state().loading, kWait);
        QCOMPARE(list.state().items.size(), 20);
        QVERIFY(list.state().hasMore);
        list.loadMoreVideos();
        QVERIFY(list.state().loadingMore);
        list.loadMoreVideos();
        QTRY_VERIFY_WITH_TIMEOUT(!list.state().loadingMore, kWait);
        QCOMPARE(list.state().items.size(), 40);
        QCOMPARE(list.state().page, 2);
        QVERIFY(list.state().hasMore);
        list.loadMoreVideos();
        QTRY_VERIFY_WITH_TIMEOUT(!list.state().loadingMore, kWait);
        QCOMPARE(list.state().items.size(), 41);
        QCOMPARE(list.state().page, 3);
        QVERIFY(!list.state().hasMore);
        QCOMPARE(service.requests(QStringLiteral("catalog.get_video_list")), 3);

        // Paid titles only.
        list.updateVideoListInputs(service.catalog(), 0, QStringLiteral("default"), QStringLiteral("default"),
                                   QStringLiteral("default"), true, QStringLiteral("hits"));
        QVERIFY(list.state().items.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!list.state().loading, kWait);
        QVERIFY(!list.state().items.isEmpty());
        for (const VideoInfo &video : list.state().items)
            QVERIFY(video.isCharge);
    }

    void furtherPageAfterResetIsDropped()
    {
        StandInService service(QStringLiteral(R"({"catalog.get_video_list": [{"delay_ms": 0}, {"delay_ms": 300}]})"));
        VideoListController list(service.catalog(), 0, QStringLiteral("default"), QStringLiteral("default"),
                                 QStringLiteral("default"), std::nullopt, QStringLiteral("default"));
        QTRY_VERIFY_WITH_TIMEOUT(!list.state().loading, kWait);
        list.loadMoreVideos();
        // The further page is with the service (slowly) when the filter changes.
        QTRY_COMPARE_WITH_TIMEOUT(service.requests(QStringLiteral("catalog.get_video_list")), 2, kWait);
        list.updateVideoListInputs(service.catalog(), 1, QStringLiteral("default"), QStringLiteral("default"),
                                   QStringLiteral("default"), std::nullopt, QStringLiteral("default"));
        QTRY_VERIFY_WITH_TIMEOUT(!list.state().loading, kWait);
        QTRY_COMPARE_WITH_TIMEOUT(service.requests(QStringLiteral("catalog.get_video_list")), 3, kWait);
        QTest::qWait(400);
        for (const VideoInfo &video : list.state().items)
            QCOMPARE(video.channelId, 1);
        QCOMPARE(list.state().page, 1);
    }
};

QTEST_GUILESS_MAIN(TestCatalogLoaders)
#include "tst_catalog_loaders.moc"
