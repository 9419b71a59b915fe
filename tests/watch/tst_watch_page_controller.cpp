// The watch page's controller and state: the auto-start wait, the detail,
// line and episode switches, the window fit and the numbered detail loads.
#include "FakeClock.h"
#include "RecordingWindowHost.h"
#include "WatchPageController.h"
#include "WatchPageState.h"
#include "WatchTargets.h"
#include "error/AppError.h"

#include <QSignalSpy>
#include <QtTest>
#include <coroutine>
#include <deque>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// Drives a WatchPageController, directly or through a WatchPageState, on a VirtualTime that each
// test makes first, so the auto-start wait is stepped by hand and no test sleeps. card() gives the
// two-line title, and detailWithHistory() gives the same title as a detail reply with a history
// point. HeldDetails takes the place of the detail fetch: a page test passes in its fetcher, calls
// setUp() to start the load and then answers the loads by index, in whatever order it needs.
// Outcomes are read from the target, from the play request's "id|line|part" key, from the detail's
// state and from signal counts.
VideoInfo card()
{
    VideoInfo video;
    video.id = QStringLiteral("1001");
    video.name = QStringLiteral("星海");
    video.lines = {PlayLine{"a", "线路一", {"第1集", "第2集", "第3集"}},
                   PlayLine{"b", "线路二", {"01", "02", "03"}}};
    return video;
}

VideoInfo detailWithHistory(const QString &line, const QString &part, qint64 seconds)
{
    VideoInfo detail = card();
    detail.history = WatchPoint{line, part, seconds};
    return detail;
}

// Detail fetches that wait until the test answers them, in order.
struct HeldDetails {
    // The answer slot of one fetch, shared by the coroutine's frame and the queue. The handle
    // stays null until the coroutine suspends.
    struct Pending {
        std::coroutine_handle<> handle;
        std::optional<VideoInfo> detail;
        std::optional<AppError> error;
        bool answered = false;
    };
    // In the order the fetches were made. Slots are never taken out, so an index keeps meaning the
    // same load after others are answered.
    std::deque<std::shared_ptr<Pending>> pending;

    // The returned function captures this, so the HeldDetails must outlive the page that calls it.
    // The tests declare it before the page, which destroys it after the page.
    VideoDetailFetcher fetcher()
    {
        return [this](QString) -> QCoro::Task<std::optional<VideoInfo>> {
            auto slot = std::make_shared<Pending>();
            // QCoro tasks run at once up to their first suspension, so the slot is queued as soon
            // as the page asks. The captured this lives in the lambda and not in the coroutine's
            // frame, which is why the code after the await uses only slot.
            pending.push_back(slot);
            // Holds no reference count: g++ 12 can destroy an awaited
            // temporary twice (the frame's `slot` keeps the answer alive).
            struct Awaiter {
                Pending *slot;
                bool await_ready() const { return slot->answered; }
                void await_suspend(std::coroutine_handle<> h) { slot->handle = h; }
                void await_resume() const {}
            };
            co_await Awaiter{slot.get()};
            // The error wins over a detail. Thrown here, after the resume, it reaches the awaiting
            // caller just as a failed fetch would.
            if (slot->error)
                throw *slot->error;
            co_return slot->detail;
        };
    }
    // Ends the load with the given index: a detail, an empty reply when detail is nullopt, or a
    // failure when error is set. An index beyond the fetches made so far throws from at(). Answer
    // each load once, because a second call would resume a coroutine that has already run on.
    void answer(int index, std::optional<VideoInfo> detail, std::optional<AppError> error = std::nullopt)
    {
        auto slot = pending.at(index);
        slot->detail = std::move(detail);
        slot->error = std::move(error);
        slot->answered = true;
        // The slot is filled before this point because resume() runs the waiting code inside this
        // call. That is also why the tests can check the page right after answer().
        if (slot->handle)
            slot->handle.resume();
    }
};

} // namespace

class TestWatchPageController : public QObject {
    Q_OBJECT
private slots:
    // A card with lines and nothing requested: no request for up to 800 ms.
    void waitsForTheDetailAtMost800ms()
    {
        VirtualTime time;
        WatchPageController c(card(), 1, std::nullopt, std::nullopt);
        QVERIFY(c.target().autoStartPending);
        QVERIFY(!c.playRequest());
        // The two steps pin the limit from both sides: nothing at 799 ms, a request at 800 ms.
        time.advance(799ms);
        QVERIFY(!c.playRequest());
        time.advance(1ms);
        QVERIFY(!c.target().autoStartPending);
        // The constructor's 1 counts episodes from one, and with no line asked for it applies to
        // the first line, hence 第1集 on line a.
        QCOMPARE(playRequestKey(c.playRequest()), std::optional<QString>("1001|a|第1集"));

        // A later detail with a history point switches to it.
        c.applyDetail(detailWithHistory("b", "02", 600));
        QCOMPARE(playRequestKey(c.playRequest()), std::optional<QString>("1001|b|02"));
        QCOMPARE(c.playRequest()->startSeconds, qint64(600));
    }

    // The detail at 300 ms ends the wait, and the move to 第3集 at 42 s is published as one
    // targetChanged. The extra second takes the clock to 1300 ms, past the 800 ms limit, to show
    // that the old wait does not start the page a second time.
    void aDetailWithinTheWaitStartsOnItsHistory()
    {
        VirtualTime time;
        WatchPageController c(card(), 1, std::nullopt, std::nullopt);
        QSignalSpy targets(&c, &WatchPageController::targetChanged);
        time.advance(300ms);
        c.applyDetail(detailWithHistory("a", "第3集", 42));
        QCOMPARE(targets.count(), 1);
        QCOMPARE(c.target().part, QStringLiteral("第3集"));
        QCOMPARE(c.playRequest()->startSeconds, qint64(42));
        time.advance(1s);
        QCOMPARE(targets.count(), 1);
    }

    // A history row with line a and 第5集: no wait, and the detail's history
    // point does not move it.
    void aRequestedEpisodeStartsAtOnce()
    {
        VirtualTime time;
        VideoInfo video = card();
        // card() ends line a at 第3集, so the requested episode has to be added before it can be
        // found there.
        video.lines[0].parts << "第4集" << "第5集";
        WatchPageController c(video, 5, QStringLiteral("a"), QStringLiteral("第5集"));
        QVERIFY(!c.target().autoStartPending);
        QCOMPARE(playRequestKey(c.playRequest()), std::optional<QString>("1001|a|第5集"));
        VideoInfo detail = video;
        // Another line, another episode and 600 s, so following this point would visibly change
        // the key to 1001|b|01.
        detail.history = WatchPoint{"b", "01", 600};
        c.applyDetail(detail);
        QCOMPARE(playRequestKey(c.playRequest()), std::optional<QString>("1001|a|第5集"));
    }

    // With no lines there is nothing to fall back on, so no wait is started and the page shows as
    // loading instead. Two seconds, well past 800 ms, still bring no request; only the detail's
    // lines do.
    void aBannerWithoutLinesWaitsForTheDetail()
    {
        VirtualTime time;
        VideoInfo banner;
        banner.id = QStringLiteral("1001");
        WatchPageController c(banner, 1, std::nullopt, std::nullopt);
        QVERIFY(!c.target().autoStartPending);
        QVERIFY(c.detail().loading);
        QVERIFY(!c.playRequest());
        time.advance(2s);
        QVERIFY(!c.playRequest());
        c.applyDetail(card());
        QVERIFY(!c.detail().loading);
        QCOMPARE(playRequestKey(c.playRequest()), std::optional<QString>("1001|a|第1集"));
    }

    // The error ends the wait without the clock moving, and the card's own lines are played:
    // number 2 gives 第2集. The message stays readable in detail() while the episode plays.
    void aFailedDetailPlaysTheCard()
    {
        VirtualTime time;
        WatchPageController c(card(), 2, std::nullopt, std::nullopt);
        c.setDetailError(QStringLiteral("网络错误"));
        QCOMPARE(c.detail().errorText(), QStringLiteral("网络错误"));
        QCOMPARE(playRequestKey(c.playRequest()), std::optional<QString>("1001|a|第2集"));
    }

    // History (a, 第3集, 600 s): switching to line b at 100 s keeps 100 s;
    // switching at 3 s keeps nothing and the history applies only where it matches.
    void lineSwitchKeepsThePosition_data()
    {
        QTest::addColumn<int>("reported");
        QTest::addColumn<qint64>("startAfterSwitch");
        // One value on each side of the 5 s below which a position is not worth keeping.
        QTest::newRow("100 s kept") << 100 << qint64(100);
        QTest::newRow("3 s dropped") << 3 << qint64(0);
    }
    void lineSwitchKeepsThePosition()
    {
        QFETCH(int, reported);
        QFETCH(qint64, startAfterSwitch);
        VirtualTime time;
        VideoInfo video = card();
        video.history = WatchPoint{"a", "第3集", 600};
        WatchPageController c(video, 3, QStringLiteral("a"), QStringLiteral("第3集"));
        QCOMPARE(c.playRequest()->startSeconds, qint64(600));

        c.recordPlayerPosition(playTargetKey(c.target()), reported);
        // A report from a view built for another target is ignored.
        c.recordPlayerPosition(QStringLiteral("1001|a|第1集"), 999);
        QCOMPARE(c.lastPositionSeconds(), reported);

        // 第3集 and 03 are the same episode.
        c.selectLine(QStringLiteral("b"));
        QCOMPARE(c.target().part, QStringLiteral("03"));
        // In the 3 s row the position is under the limit and the history belongs to line a, so
        // line b starts at 0.
        QCOMPARE(c.playRequest()->startSeconds, startAfterSwitch);

        // Back on line a the history matches again.
        c.selectLine(QStringLiteral("a"));
        QCOMPARE(c.target().part, QStringLiteral("第3集"));
        // Row 100: the position carried through both switches beats the history's 600. Row 3:
        // nothing was carried, so the matching history gives 600.
        QCOMPARE(c.playRequest()->startSeconds, reported >= 5 ? qint64(reported) : qint64(600));
    }

    void nextPart()
    {
        VirtualTime time;
        // The part wins over the number: 1 alone would start on 第1集, and the next part would then
        // be 第2集.
        WatchPageController c(card(), 1, QStringLiteral("a"), QStringLiteral("第2集"));
        QVERIFY(c.hasNextPart());
        c.playNextPart();
        QCOMPARE(c.target().part, QStringLiteral("第3集"));
        QVERIFY(!c.hasNextPart());
        // Created after the first switch, so it counts only what the call on the last episode
        // does, which is nothing.
        QSignalSpy targets(&c, &WatchPageController::targetChanged);
        c.playNextPart();
        QCOMPARE(targets.count(), 0);
        // An episode not on the line goes to the line's first.
        c.selectPart(QStringLiteral("特别篇"));
        c.playNextPart();
        QCOMPARE(c.target().part, QStringLiteral("第1集"));
    }

    // 16:9 in 1280 × 760: closing the panel narrows to (760 − 116) × 16 / 9 ≈ 1145;
    // opening it again gives 1280 back.
    void windowFitsTheVideo()
    {
        VirtualTime time;
        RecordingWindowHost window;
        WatchPageController c(card(), 1, QStringLiteral("a"), QStringLiteral("第1集"), &window);
        // The fit needs the video's proportions, so they must be known before the panel is
        // toggled.
        c.setVideoSize(QSizeF(1920, 1080));
        c.toggleSidePanel();
        QVERIFY(!c.panel().panelOpen);
        QCOMPARE(window.calls, QStringList{"setSize 1145x760"});
        // The width from before the narrowing is kept while the panel is closed. Opening the panel
        // uses it up, so the next closing saves a fresh one.
        QCOMPARE(c.savedWindowWidth(), std::optional<int>(1280));
        c.toggleSidePanel();
        QCOMPARE(window.calls.last(), QStringLiteral("setSize 1280x760"));
        QVERIFY(!c.savedWindowWidth());

        // Never below 960 px.
        window.windowSize = QSize(1280, 500);
        c.toggleSidePanel();
        QCOMPARE(window.calls.last(), QStringLiteral("setSize 960x500"));
        c.toggleSidePanel();
    }

    void windowFitDoesNothing_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::newRow("fullscreen") << "fullscreen";
        QTest::newRow("maximised") << "maximised";
        QTest::newRow("no video size") << "no video size";
        QTest::newRow("page closed") << "page closed";
        QTest::newRow("window manager fails") << "fails";
    }
    // Each row sets up one obstacle and leaves the rest ready for a fit, so a resize would show
    // that this obstacle is not respected. The row's name selects the branch below and must match
    // its string exactly.
    void windowFitDoesNothing()
    {
        QFETCH(QString, reason);
        VirtualTime time;
        RecordingWindowHost window;
        WatchPageController c(card(), 1, QStringLiteral("a"), QStringLiteral("第1集"), &window);
        if (reason != "no video size")
            c.setVideoSize(QSizeF(1920, 1080));
        if (reason == "fullscreen")
            c.setPanelFullscreen(true);
        if (reason == "maximised")
            window.maximized = true;
        if (reason == "fails")
            window.failing = true;
        // Has to come before the fit: the call under test is one that arrives after the controller
        // was disposed.
        if (reason == "page closed")
            c.dispose();
        c.fitWindowToVideo(true);
        QVERIFY(window.calls.isEmpty());
        QCOMPARE(window.windowSize, QSize(1280, 760));
    }

    // The first three setters pass the value already held, so changed must not fire. The next two
    // are real changes with one signal each, and neither dispose() nor a selection after it adds a
    // third.
    void publishesOnlyChanges()
    {
        VirtualTime time;
        WatchPageController c(card(), 1, QStringLiteral("a"), QStringLiteral("第1集"));
        QSignalSpy changes(&c, &WatchPageController::changed);
        c.selectPart(QStringLiteral("第1集"));
        c.setPanelFullscreen(false);
        c.setFavorited(false);
        QCOMPARE(changes.count(), 0);
        c.setFavorited(true);
        c.selectSidePanelTab(kDiscussionTab);
        QCOMPARE(changes.count(), 2);
        c.dispose();
        c.selectPart(QStringLiteral("第2集"));
        QCOMPARE(changes.count(), 2);
    }

    void detailLoadAppliesTheReply_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("detail") << "detail" << "";
        // This text comes from the page itself, since an empty reply carries no message. In the
        // failure row the expected text is the AppError's own.
        QTest::newRow("no detail") << "none" << "详情接口没有返回播放数据";
        QTest::newRow("failure") << "failure" << "网络连接失败";
    }
    void detailLoadAppliesTheReply()
    {
        QFETCH(QString, reply);
        QFETCH(QString, error);
        VirtualTime time;
        HeldDetails details;
        WatchPageState page(WatchPageRequest{card(), std::nullopt, std::nullopt, std::nullopt}, nullptr,
                            details.fetcher());
        page.setUp();
        QCOMPARE(details.pending.size(), std::size_t(1));
        // The card already has lines to show, so the first load runs without the loading state. A
        // retry does show it, as the next test checks.
        QVERIFY(!page.controller()->detail().loading);
        if (reply == "detail")
            details.answer(0, detailWithHistory("b", "02", 30));
        else if (reply == "none")
            details.answer(0, std::nullopt);
        else
            details.answer(0, std::nullopt, AppError(QStringLiteral("网络连接失败")));
        QCOMPARE(page.controller()->detail().errorText(), error);
        // The clock never moves here, so it is the reply that ended the wait, whichever of the
        // three it was.
        QVERIFY(!page.controller()->target().autoStartPending);
        QCOMPARE(page.controller()->target().line, reply == "detail" ? QStringLiteral("b") : QStringLiteral("a"));
    }

    // A retry overlaps the first load: the first one's late failure does not
    // overwrite the retry's detail.
    void aLateOlderLoadIsDropped()
    {
        VirtualTime time;
        HeldDetails details;
        WatchPageState page(WatchPageRequest{card(), std::nullopt, std::nullopt, std::nullopt}, nullptr,
                            details.fetcher());
        page.setUp();
        page.retry();
        QVERIFY(page.controller()->detail().loading);
        // Index 0 is the load from setUp() and 1 the one from retry(); answering 1 first makes the
        // older reply the late one.
        details.answer(1, detailWithHistory("b", "02", 30));
        QVERIFY(!page.controller()->detail().hasError());
        details.answer(0, std::nullopt, AppError(QStringLiteral("超时")));
        QVERIFY(!page.controller()->detail().hasError());
        QCOMPARE(page.controller()->target().line, QStringLiteral("b"));
    }

    void aClosedPageDropsTheDetail()
    {
        VirtualTime time;
        HeldDetails details;
        WatchPageState page(WatchPageRequest{card(), std::nullopt, std::nullopt, std::nullopt}, nullptr,
                            details.fetcher());
        QSignalSpy closed(&page, &WatchPageState::closeRequested);
        page.setUp();
        page.close();
        QCOMPARE(closed.count(), 1);
        // The fetch is still suspended when the page closes, so its coroutine resumes on a closed
        // page. The controller can still be read, and it must be where it was.
        details.answer(0, detailWithHistory("b", "02", 30));
        QCOMPARE(page.controller()->target().line, QStringLiteral("a"));
        QVERIFY(page.controller()->target().autoStartPending);
        // The wait was cancelled with the page.
        time.advance(1s);
        QVERIFY(page.controller()->target().autoStartPending);
    }

    // Without an id there is nothing to ask for, so setUp() makes no fetch and the page must not
    // stay in the loading state.
    void aTitleWithoutIdLoadsNothing()
    {
        VirtualTime time;
        HeldDetails details;
        WatchPageState page(WatchPageRequest{VideoInfo{}, std::nullopt, std::nullopt, std::nullopt}, nullptr,
                            details.fetcher());
        page.setUp();
        QVERIFY(details.pending.empty());
        QVERIFY(!page.controller()->detail().loading);
        QVERIFY(!page.controller()->playRequest());
    }
};

// Runs on a QCoreApplication, so no display is needed; the window is only a recording host.
QTEST_GUILESS_MAIN(TestWatchPageController)
#include "tst_watch_page_controller.moc"
