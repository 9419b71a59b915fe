// The mine page's lists and the VIP records page over a scripted service:
// paging 18 at a time (a bad row does not end it), the favourites loaded on
// their first showing, failures blocking until retried, a refresh reloading
// only the tab shown, a new viewer resetting both lists and stale pages
// dropped; the records reloaded for a new viewer or refresh; the history
// pop-up's two groups.
#include "Facades.h"
#include "HistoryPopoverState.h"
#include "MineListsController.h"
#include "MineViewState.h"
#include "VipRecordsPageState.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;

namespace {
const QString kHistory = QStringLiteral("catalog.get_remote_history");
const QString kCollect = QStringLiteral("video.collect");

// `count` rows with ids from `first`; the row at `badAt` has no video id.
Json rows(int first, int count, int badAt = -1)
{
    // Starting from an explicit array keeps the reply an array even when count is 0 and the loop
    // adds nothing.
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        Json row = Json::object();
        // The bad row still takes up its number: rows(1, 18, 4) leaves out id 5 and gives 1 to 4
        // and 6 to 18, which is 17 usable rows out of 18 sent.
        if (i != badAt)
            row["vid"] = std::to_string(first + i);
        row["vname"] = "片" + std::to_string(first + i);
        list.push_back(row);
    }
    return list;
}

QStringList ids(const PagedItems &list)
{
    QStringList out;
    for (const HistoryItem &item : list.items)
        out << item.videoId;
    return out;
}

QString lastPayload(const RecordingTransport &recorder, const QString &command)
{
    // The search runs from the newest request back, so a test that loads several pages sees the
    // latest one. An empty string means that the command was never sent.
    for (auto it = recorder.sent().rbegin(); it != recorder.sent().rend(); ++it)
        if (it->command == command)
            return it->payload;
    return QString();
}

ContentSlice contentFor(const QString &token, int refreshTick)
{
    // Each call builds a new session object with the same user id. Two contents with equal
    // arguments are therefore equal only by value, and a different token is enough to stand for
    // another viewer.
    auto session = std::make_shared<UserSession>();
    session->loggedIn = true;
    session->userId = QStringLiteral("10086");
    session->accessToken = token;
    ContentSlice content;
    content.pageNameValue = QStringLiteral("我的");
    content.session = session;
    content.refreshTickValue = refreshTick;
    return content;
}
} // namespace

class TestMineLists : public QObject {
    Q_OBJECT

private slots:
    void pagingCountsTheRowsTheServiceSent_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("badAt");
        QTest::addColumn<int>("kept");
        QTest::addColumn<bool>("hasMore");
        QTest::newRow("a full page") << 18 << -1 << 18 << true;
        // The end of the list is judged by the 18 rows received, not the 17 kept. Counting the
        // kept ones would take this page for a short one and hide everything after it.
        QTest::newRow("a full page with one bad row") << 18 << 4 << 17 << true;
        QTest::newRow("a short page") << 17 << -1 << 17 << false;
    }
    void pagingCountsTheRowsTheServiceSent()
    {
        QFETCH(int, count);
        QFETCH(int, badAt);
        QFETCH(int, kept);
        QFETCH(bool, hasMore);
        Facades f;
        f.recorder.reply(kHistory, rows(1, count, badAt));
        MineListsController lists(f.catalog);
        lists.loadViewsPage();
        // Loading is set before the call returns, while the reply comes later through the event
        // loop; hence the plain check here and the retrying one on the next line.
        QVERIFY(lists.state().views.loading);
        QTRY_VERIFY(!lists.state().views.loading);
        QCOMPARE(lists.state().views.items.size(), kept);
        QCOMPARE(lists.state().views.hasMore, hasMore);
        // The field holds the page to ask for next, so it is 2 once page 1 has landed, even if
        // that page was short.
        QCOMPARE(lists.state().views.page, 2);
        QCOMPARE(lastPayload(f.recorder, kHistory), QStringLiteral(R"({"page":"1","limit":"18"})"));

        // The next page is asked for only while more may follow, and appended.
        f.recorder.reply(kHistory, rows(100, 3));
        lists.onMineScroll(0, 1000); // far from the end: nothing
        QCOMPARE(f.recorder.count(kHistory), 1);
        // At 801 of 1000 only 199 remain, which is close enough to load, while 0 of 1000 was not.
        // The exact threshold between the two is not fixed by this test.
        lists.onMineScroll(801, 1000);
        QTRY_VERIFY(!lists.state().views.loading);
        QCOMPARE(f.recorder.count(kHistory), hasMore ? 2 : 1);
        if (hasMore) {
            QCOMPARE(lastPayload(f.recorder, kHistory), QStringLiteral(R"({"page":"2","limit":"18"})"));
            // Skipping the kept rows leaves just the second page: with the bad row that is from
            // index 17, otherwise from 18. Finding the new ids there proves that they were
            // appended and replaced nothing.
            QCOMPARE(ids(lists.state().views).mid(kept), (QStringList{"100", "101", "102"}));
            QVERIFY(!lists.state().views.hasMore);
        }
    }

    void scrollingWhileLoadingStartsNothing()
    {
        Facades f;
        f.recorder.reply(kHistory, rows(1, 18));
        MineListsController lists(f.catalog);
        lists.loadViewsPage();
        // Both ways of asking for more, the scroll and the direct call, are tried while page 1 is
        // open. Without the guard either could request the same page a second time.
        lists.onMineScroll(1000, 1000);
        lists.loadMoreMineList();
        QTRY_VERIFY(!lists.state().views.loading);
        QCOMPARE(f.recorder.count(kHistory), 1);
    }

    void favouritesLoadOnFirstShowingOnly()
    {
        Facades f;
        f.recorder.reply(kHistory, rows(1, 2));
        // The first answer for the favourites is a failure, so the test can tell a list that was
        // tried and failed from one that was never shown.
        f.recorder.fail(kCollect, AppError(QStringLiteral("Rust bridge 请求失败"), QStringLiteral("timeout")));
        MineListsController lists(f.catalog);
        lists.loadViewsPage();
        QTRY_VERIFY(!lists.state().views.loading);
        lists.selectMineTab(kMineCollectTab);
        QCOMPARE(lists.state().tab, kMineCollectTab);
        QTRY_VERIFY(!lists.state().collect.loading);
        // The two commands differ in form: the favourites send page and limit as numbers, the
        // history sends them as strings. Both payloads are compared as exact text, so a change of
        // type would show up here.
        QCOMPARE(lastPayload(f.recorder, kCollect), QStringLiteral(R"({"type":"get","page":1,"limit":18})"));
        QVERIFY(lists.state().collect.error);

        // A failed list loads nothing more until retried; switching tabs
        // loads nothing.
        lists.loadMoreMineList();
        lists.selectMineTab(kMineViewsTab);
        lists.selectMineTab(kMineCollectTab);
        QCOMPARE(f.recorder.count(kCollect), 1);
        QCOMPARE(f.recorder.count(kHistory), 1);

        f.recorder.reply(kCollect, rows(50, 2));
        // The retry clears the error at once and asks for page 1 again, because the failed request
        // did not move the page number on.
        lists.retryMineList();
        QVERIFY(!lists.state().collect.error);
        QTRY_VERIFY(!lists.state().collect.loading);
        QCOMPARE(ids(lists.state().collect), (QStringList{"50", "51"}));
        QCOMPARE(lastPayload(f.recorder, kCollect), QStringLiteral(R"({"type":"get","page":1,"limit":18})"));
        // The views list kept its rows throughout: failing and retrying one list must not touch
        // the other.
        QCOMPARE(ids(lists.state().views), (QStringList{"1", "2"}));
    }

    void refreshReloadsOnlyTheTabShown()
    {
        Facades f;
        f.recorder.reply(kHistory, rows(1, 18));
        f.recorder.reply(kHistory, rows(19, 18));
        MineListsController lists(f.catalog);
        lists.loadViewsPage();
        QTRY_VERIFY(!lists.state().views.loading);
        // Two pages are loaded first, so the refresh has something to undo. It must replace all 36
        // rows and go back to page 1, not ask for page 3 or append.
        lists.loadMoreMineList();
        QTRY_VERIFY(!lists.state().views.loading);
        QCOMPARE(lists.state().views.items.size(), 36);

        f.recorder.reply(kHistory, rows(7, 2));
        lists.refreshMineTab();
        QTRY_VERIFY(!lists.state().views.loading);
        QCOMPARE(ids(lists.state().views), (QStringList{"7", "8"}));
        QCOMPARE(lastPayload(f.recorder, kHistory), QStringLiteral(R"({"page":"1","limit":"18"})"));
        QCOMPARE(f.recorder.count(kCollect), 0);
    }

    void stalePagesAreDropped()
    {
        Facades f;
        f.recorder.reply(kHistory, rows(1, 3)); // the old viewer's page
        f.recorder.reply(kHistory, rows(90, 2));
        MineListsController lists(f.catalog);
        lists.loadViewsPage();
        // The reset comes while the first request is still open. Both requests go out and both
        // replies arrive, but only the rows of the second, 90 and 91, may land; the first belongs
        // to the state before the reset.
        lists.resetMineLists(f.catalog);
        QTRY_VERIFY(!lists.state().views.loading);
        QCOMPARE(f.recorder.count(kHistory), 2);
        QCOMPARE(ids(lists.state().views), (QStringList{"90", "91"}));

        // Nothing lands after the lists are disposed.
        f.recorder.reply(kHistory, rows(5, 1));
        lists.refreshMineTab();
        lists.disposeMineLists();
        // The wait and the event processing give the dropped reply its chance to arrive. Without
        // them the list would be empty simply because nothing had run yet.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        // Rows 90 and 91 are gone and row 5 has not been added, so the open refresh left nothing
        // behind after the disposal.
        QCOMPARE(ids(lists.state().views), (QStringList{}));
    }

    void newViewerResetsBothListsAndTheTab()
    {
        Facades f;
        f.recorder.reply(kHistory, rows(1, 2));
        f.recorder.reply(kCollect, rows(40, 2));
        MineViewState view(f.catalog);
        view.setContent(contentFor(QStringLiteral("a"), 0));
        view.setUp();
        QTRY_VERIFY(!view.initialLoading());
        view.selectTab(kMineCollectTab);
        QTRY_COMPARE(view.items().size(), 2);
        QCOMPARE(view.tab(), kMineCollectTab);

        // The same viewer with a new refresh counter: the tab shown reloads.
        f.recorder.reply(kCollect, rows(60, 1));
        // The session is a new object with the same token, so the viewer counts as unchanged and
        // only the counter, from 0 to 1, triggers a reload. The history count stays at 1 because
        // its tab is not shown.
        view.setContent(contentFor(QStringLiteral("a"), 1));
        QTRY_COMPARE(view.items().size(), 1);
        QCOMPARE(view.tab(), kMineCollectTab);
        QCOMPARE(f.recorder.count(kHistory), 1);

        // Another identity (a new token): both lists afresh, back on "看过".
        f.recorder.reply(kHistory, rows(70, 3));
        // The counter stays at 1 and the user id is the same, so the token alone causes this
        // reset. The tab changes back at once, before the new rows arrive.
        view.setContent(contentFor(QStringLiteral("b"), 1));
        QCOMPARE(view.tab(), kMineViewsTab);
        QTRY_COMPARE(view.items().size(), 3);
        QCOMPARE(view.controller()->state().collect.items.size(), 0);
        QVERIFY(view.controller()->state().collect.isPristine());
        QCOMPARE(f.recorder.count(kHistory), 2);
    }

    void vipRecords()
    {
        Facades f;
        // The three records cover the duration text: 6 with unit 2 gives "6月", 1 with unit 3 gives
        // "1年", and a value of 0 gives "-". The second also lacks a channel name and must fall
        // back to "全频道".
        Json records = Json::array();
        records.push_back(Json{{"channel_name", "全站"}, {"face_value", 6}, {"unit", 2}, {"create_at", "1700000000"}});
        records.push_back(Json{{"face_value", 0}});
        records.push_back(Json{{"channel_name", "番剧"}, {"face_value", 1}, {"unit", 3}});
        f.recorder.reply(QStringLiteral("user.vip"), records);
        // The scripted answers are used in order: the first load takes the records, and this
        // failure waits for the reload under the new viewer.
        f.recorder.fail(QStringLiteral("user.vip"), AppError(QStringLiteral("请先登录")));
        VipRecordsPageState page(f.catalog);
        page.setContent(contentFor(QStringLiteral("a"), 0));
        // No QML engine creates the page here, so the test makes the call that the engine would
        // make after setting the properties. The content has to be set first, because loading
        // begins now.
        page.componentComplete();
        QVERIFY(page.loading());
        QTRY_VERIFY(!page.loading());
        QCOMPARE(lastPayload(f.recorder, QStringLiteral("user.vip")),
                 QStringLiteral(R"({"action":"record","page":1,"limit":10})"));
        QCOMPARE(page.records().size(), 3);
        QCOMPARE(page.records().at(0).durationText, QStringLiteral("6月"));
        QCOMPARE(page.records().at(1).channelName, QStringLiteral("全频道"));
        QCOMPARE(page.records().at(1).durationText, QStringLiteral("-"));
        QCOMPARE(page.records().at(2).durationText, QStringLiteral("1年"));

        // The same inputs: nothing; a new viewer: asked again.
        page.setContent(contentFor(QStringLiteral("a"), 0));
        QCOMPARE(f.recorder.count(QStringLiteral("user.vip")), 1);
        page.setContent(contentFor(QStringLiteral("b"), 0));
        QVERIFY(page.loading());
        QTRY_VERIFY(!page.loading());
        QVERIFY(page.failed());
        QVERIFY(page.errorText().startsWith(QStringLiteral("加载失败：")));
        QCOMPARE(f.recorder.count(QStringLiteral("user.vip")), 2);
    }

    void historyPopoverGroups()
    {
        Facades f;
        Json list = rows(1, 6);
        list[0]["updated_at"] = "2026-12-16 09:00:00";
        list[1]["updated_at"] = "";
        list[2]["updated_at"] = "2026-12-16T10:00:00";
        list[3]["updated_at"] = "1797336000";
        list[4]["updated_at"] = "不是时间";
        list[5]["updated_at"] = "2026-12-01 09:00:00";
        f.recorder.reply(kHistory, list);
        // The current time is fixed at noon on 2026-12-16 and handed in as a function, so the
        // grouping does not depend on the day the test runs.
        const QDateTime now(QDate(2026, 12, 16), QTime(12, 0));
        HistoryPopoverState popover(f.catalog, [now] { return now; });
        popover.componentComplete();
        QVERIFY(popover.loading());
        QTRY_VERIFY(!popover.loading());
        QCOMPARE(lastPayload(f.recorder, kHistory), QStringLiteral(R"({"page":"1","limit":"6"})"));
        QStringList today, earlier;
        for (const HistoryItem &item : popover.today())
            today << item.videoId;
        for (const HistoryItem &item : popover.earlier())
            earlier << item.videoId;
        // Rows 1 and 3 bear the fixed date, once with a blank and once with a "T" before the time,
        // and both forms must be understood.
        QCOMPARE(today, (QStringList{"1", "3"}));
        // Rows without a usable date, the empty one and the unreadable one, go to the earlier
        // group instead of disappearing. The service's order is kept within the group.
        QCOMPARE(earlier, (QStringList{"2", "4", "5", "6"}));

        f.recorder.fail(kHistory, AppError(QStringLiteral("Rust bridge 请求失败"), QStringLiteral("timeout")));
        HistoryPopoverState failing(f.catalog, [now] { return now; });
        failing.componentComplete();
        QTRY_VERIFY(!failing.loading());
        QVERIFY(failing.failed());
        QVERIFY(failing.errorText().startsWith(QStringLiteral("历史加载失败：")));
        // A failed load has no rows either, but it must not count as empty, or the pop-up would
        // report an empty history instead of the error.
        QVERIFY(!failing.empty());
    }
};

QTEST_GUILESS_MAIN(TestMineLists)
#include "tst_mine_lists.moc"
