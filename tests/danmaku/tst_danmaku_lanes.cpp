/*
 * Drives the danmaku renderer state frame by frame and checks where comments land, how they move
 * and when they leave. Lanes follow from view height, line height and area; an add takes a free
 * lane at once and wakes the ticker, and frames then advance the renderer's clock and the
 * positions. The first drawn frame stamps a comment's start tick, from which motion and lifetime
 * are counted, so several tests run a zero-length frame before measuring. Expired comments stay
 * listed until a periodic purge, which also stops an idle ticker. Pausing is a separate state: an
 * idle renderer still counts as running.
 */
#include "RendererRig.h"
#include "danmaku/DanmakuLanes.h"
#include "danmaku/DanmakuRendererHandle.h"

#include <QtTest>

using namespace tavik;
using tavik::test::RendererRig;

namespace {

DanmakuItem scrollAt(double x, double width, double y = 0)
{
    DanmakuItem item;
    item.xPos = x;
    item.width = width;
    item.yPos = y;
    return item;
}

QString chars(int n)
{
    return QString(n, QLatin1Char('x'));
}

} // namespace

// Lanes, placement, motion and the renderer's timing, on a state with a
// hand-driven ticker and text of fixed proportions (10 px per character).
class TestDanmakuLanes : public QObject {
    Q_OBJECT
private slots:
    void laneCount_data()
    {
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("area");
        QTest::addColumn<int>("count");
        // The full area gives up one lane, the smaller ones do not: 720 / 30.45 = 23.6 gives 23 -
        // 1 = 22, while 360 / 30.45 = 11.8 gives 11 and 180 / 30.45 = 5.9 gives 5.
        QTest::newRow("720 full area") << 720.0 << 1.0 << 22;
        QTest::newRow("720 half") << 720.0 << 0.5 << 11;
        QTest::newRow("720 quarter") << 720.0 << 0.25 << 5;
        // Less than one line high: floor(0.66) - 1 would be -1, so the count has to stop at zero.
        QTest::newRow("20 px view") << 20.0 << 1.0 << 0;
        QTest::newRow("0 px view") << 0.0 << 1.0 << 0;
    }
    void laneCount()
    {
        QFETCH(double, height);
        QFETCH(double, area);
        QFETCH(int, count);
        DanmakuRenderOptions o;
        o.fontSize = 21.0;
        o.lineHeight = 1.45;
        const double line = measureLineHeight(o);
        QVERIFY(std::abs(line - 30.45) < 1e-9);
        const std::vector<double> tops = computeLanes(height, area, line);
        QCOMPARE(int(tops.size()), count);
        if (count == 22) {
            QCOMPARE(tops.front(), 0.0);
            QVERIFY(std::abs(tops.back() - 639.45) < 1e-9);
        }
    }

    void scrollLaneTest_data()
    {
        QTest::addColumn<double>("oldX");
        QTest::addColumn<double>("oldWidth");
        QTest::addColumn<double>("newWidth");
        QTest::addColumn<bool>("free");
        // Both items cross in the same time, so a wider one is faster. The old item has 600 of its
        // 1100 px left, 0.55 of a crossing; the new one reaches the left edge after 1000 / 1200 =
        // 0.83, too late to touch it. From 900 the old item needs 0.91 and would be caught.
        QTest::newRow("wider new item, old one far enough") << 500.0 << 100.0 << 200.0 << true;
        QTest::newRow("wider new item would catch up") << 900.0 << 100.0 << 200.0 << false;
        QTest::newRow("narrower new item, old at 500") << 500.0 << 100.0 << 80.0 << true;
        // The right end is exactly at the edge, 900 + 100 = 1000, which already frees the lane for
        // a slower, narrower item.
        QTest::newRow("narrower new item, old at 900") << 900.0 << 100.0 << 80.0 << true;
        // An old item that still reaches past the right edge blocks the lane whatever the widths,
        // because the new one would start on top of it.
        QTest::newRow("right end at 1000.5 blocks") << 900.5 << 100.0 << 80.0 << false;
        QTest::newRow("just placed (x = W) blocks") << 1000.0 << 100.0 << 80.0 << false;
    }
    void scrollLaneTest()
    {
        QFETCH(double, oldX);
        QFETCH(double, oldWidth);
        QFETCH(double, newWidth);
        QFETCH(bool, free);
        const std::vector<DanmakuItem> items{scrollAt(oldX, oldWidth)};
        QCOMPARE(isScrollLaneFree(items, 0, newWidth, 1000), free);
        // Other lanes are not concerned.
        QVERIFY(isScrollLaneFree(items, 30, newWidth, 1000));
    }

    void itemsAddedAtOnceTakeSuccessiveLanes()
    {
        RendererRig rig;
        rig.add(QStringLiteral("第一条"));
        rig.add(QStringLiteral("第二条"));
        const auto &items = rig.state->scrollItems();
        QCOMPARE(int(items.size()), 2);
        // The first comment still waits at x = 1000, so its right end is past the edge and lane 0
        // is blocked; the second moves one 30 px line down. No frame has run yet.
        QCOMPARE(items[0].yPos, 0.0);
        QCOMPARE(items[1].yPos, 30.0);
        QCOMPARE(items[0].xPos, 1000.0);
        QVERIFY(rig.active);
    }

    void fullLanes()
    {
        // 100 px high, 30 px lanes at the full area: floor(3.33) - 1 = 2 lanes.
        RendererRig rig(RendererRig::plainOptions(), 1000, 100);
        QCOMPARE(int(rig.state->laneTops().size()), 2);
        rig.add(chars(10));
        rig.add(chars(10));
        // Both lanes are taken and no frame has moved anything, so this one is left out.
        rig.add(chars(10));
        QCOMPARE(int(rig.state->scrollItems().size()), 2);
        // The viewer's own scrolling comment is placed even without a free lane: it falls back to
        // the first one and overlaps.
        rig.add(chars(10), DanmakuItemType::scroll, true);
        QCOMPARE(int(rig.state->scrollItems().size()), 3);
        QCOMPARE(rig.state->scrollItems().back().yPos, 0.0);
        QVERIFY(rig.state->scrollItems().back().content.selfSend);

        rig.add(chars(4), DanmakuItemType::top);
        rig.add(chars(4), DanmakuItemType::top);
        // Self-sent gives a fixed comment no such privilege; with both lanes held it is left out.
        rig.add(chars(4), DanmakuItemType::top, true);
        QCOMPARE(int(rig.state->staticItems().size()), 2);
        // Two lanes never take a bottom item.
        rig.add(chars(4), DanmakuItemType::bottom);
        QCOMPARE(int(rig.state->staticItems().size()), 2);
    }

    void topAndBottomAtOnce()
    {
        RendererRig rig(RendererRig::plainOptions(), 1000, 130);
        QCOMPARE(int(rig.state->laneTops().size()), 3);
        rig.add(chars(4), DanmakuItemType::top);
        rig.add(chars(4), DanmakuItemType::bottom);
        const auto &items = rig.state->staticItems();
        QCOMPARE(int(items.size()), 2);
        QCOMPARE(items[0].yPos, 0.0);
        // floor(130 / 30) - 1 = 3 lanes with tops 0, 30 and 60: bottom comments fill from the last
        // lane, top comments from the first.
        QCOMPARE(items[1].yPos, 60.0);
        // Centred on the width.
        QCOMPARE(items[0].xPos, (1000 - 40) / 2.0);
    }

    void noLanesPlaceNothing()
    {
        RendererRig rig(RendererRig::plainOptions(), 1000, 0);
        rig.add(chars(3));
        // Even a self-sent comment needs a lane to fall back on.
        rig.add(chars(3), DanmakuItemType::scroll, true);
        rig.add(chars(3), DanmakuItemType::top);
        QVERIFY(rig.state->scrollItems().empty());
        QVERIFY(rig.state->staticItems().empty());
        QVERIFY(!rig.active);
    }

    void motion()
    {
        RendererRig rig;
        rig.add(chars(10));
        rig.frame(0);
        // A reference into the state's own vector: it must not be used once the purge below has
        // removed the item.
        DanmakuItem &item = rig.state->scrollItems().front();
        QCOMPARE(item.width, 100.0);
        QCOMPARE(item.xPos, 1000.0);
        QCOMPARE(item.drawTick, std::optional<qint64>(0));
        rig.frame(5000);
        // The path is the view width plus the comment's own, 1100 px in 10 s, so half the time
        // gives 1000 - 550 = 450 and the whole time -100. Expiry needs one frame beyond that.
        QCOMPARE(item.xPos, 450.0);
        rig.frame(5000);
        QCOMPARE(item.xPos, -100.0);
        QVERIFY(!item.expired);
        rig.frame(16);
        QVERIFY(item.expired);
        // The purge of the 12th tick removes it and stops the idle ticker.
        for (int i = 0; i < 7; ++i)
            rig.frame(16);
        // Eleven frames so far, four above and seven in the loop.
        QCOMPARE(int(rig.state->scrollItems().size()), 1);
        rig.frame(16);
        QVERIFY(rig.state->scrollItems().empty());
        QVERIFY(!rig.active);
        QVERIFY(rig.state->isRunning());
    }

    void capRepaintsEverySecondTick()
    {
        DanmakuRenderOptions o = RendererRig::plainOptions();
        o.fpsCap = 30;
        RendererRig rig(o);
        rig.add(chars(10));
        // Read after the add, so that notifications from placing the comment do not count.
        const int before = rig.scrollNotifies;
        rig.frame(0);
        for (int i = 0; i < 10; ++i)
            rig.frame(i % 2 ? 17 : 16);
        // Repaints at 33, 66, 99, 132 and 165 ms.
        QCOMPARE(rig.scrollNotifies - before, 5);
    }

    // Frames of a 60 Hz display that come up to 3 ms early or late: the
    // limit of 30 still moves each comment once every second frame, by even
    // steps.
    void capGivesEvenStepsWithJitter()
    {
        DanmakuRenderOptions o = RendererRig::plainOptions();
        o.fpsCap = 30;
        RendererRig rig(o);
        rig.state->setDisplayFrameMillis(1000.0 / 60);
        rig.add(chars(10));
        rig.frame(0);
        // Taken in pairs these gaps make 32 or 33 ms, below the 33.3 ms of a limit of 30. Simply
        // waiting for that time to pass would slip to a third frame and give uneven steps.
        const int gaps[] = {14, 18, 17, 16, 19, 13, 16, 17, 15, 17, 13, 20};
        std::vector<double> steps;
        double x = rig.state->scrollItems().front().xPos;
        int repaints = 0;
        for (int gap : gaps) {
            const int before = rig.scrollNotifies;
            rig.frame(gap);
            if (rig.scrollNotifies == before)
                continue;
            ++repaints;
            const double now = rig.state->scrollItems().front().xPos;
            steps.push_back(x - now);
            x = now;
        }
        // The first repaint only brings the comment in.
        QCOMPARE(repaints, 6);
        QCOMPARE(steps.front(), 0.0);
        // The first real movement is the yardstick for the rest. It exists, since a failed
        // QCOMPARE above returns from the test.
        const double first = steps[1];
        QVERIFY(first > 0);
        for (size_t i = 2; i < steps.size(); ++i)
            QVERIFY2(steps[i] >= 0.9 * first && steps[i] <= 1.1 * first, qPrintable(QString::number(steps[i])));
    }

    void pauseFreezesRendererTime()
    {
        DanmakuRenderOptions o = RendererRig::plainOptions();
        o.staticSeconds = 4.5;
        o.staticMillis = 4500;
        RendererRig rig(o);
        rig.add(chars(4), DanmakuItemType::top);
        rig.frame(0);
        rig.frame(2000);
        QCOMPARE(rig.state->staticItems().front().drawTick, std::optional<qint64>(0));
        rig.state->pauseDanmakuRenderer();
        QVERIFY(!rig.active);
        QVERIFY(!rig.state->isRunning());
        // Time that passes while paused must not age the comment: elapsed() stays at 2000, leaving
        // 4500 - 2000 = 2500 ms.
        rig.frame(10000);
        rig.state->resumeDanmakuRenderer();
        QVERIFY(rig.active);
        rig.frame(0);
        const DanmakuItem &item = rig.state->staticItems().front();
        QCOMPARE(rig.state->options().staticMillis - (rig.state->elapsed() - *item.drawTick), 2500.0);
        // Still there through 2.4 s more and gone by the purge after 2.5 s.
        for (int i = 0; i < 12; ++i)
            rig.frame(200);
        // 2400 ms are used up here. The next frame passes the limit at 2600 ms, and the rest of
        // the second dozen reaches a purge.
        QCOMPARE(int(rig.state->staticItems().size()), 1);
        for (int i = 0; i < 12; ++i)
            rig.frame(200);
        QVERIFY(rig.state->staticItems().empty());
    }

    void placedWhilePausedShowsOnResume()
    {
        RendererRig rig;
        rig.state->pauseDanmakuRenderer();
        const int fixedBefore = rig.fixedNotifies;
        rig.add(chars(4), DanmakuItemType::top);
        rig.add(chars(4));
        // Nothing is announced while paused, so the resume has to notify or the fixed comment
        // would stay unseen.
        QCOMPARE(rig.fixedNotifies, fixedBefore);
        QVERIFY(!rig.active);
        rig.state->resumeDanmakuRenderer();
        QVERIFY(rig.fixedNotifies > fixedBefore);
        QVERIFY(rig.active);
    }

    // Playback resumes the renderer at every sync with the player; with
    // nothing on screen that must not wake the ticker, which would have the
    // window draw every display frame for nothing. The first comment does.
    void resumeWithNothingOnScreenLeavesTheTickerIdle()
    {
        RendererRig rig;
        for (int i = 0; i < 5; ++i) {
            rig.state->pauseDanmakuRenderer();
            rig.state->resumeDanmakuRenderer();
            rig.frame(16);
        }
        QVERIFY(!rig.active);
        // Stricter than the check above: a ticker started and stopped again within the loop would
        // show here.
        QCOMPARE(rig.starts, 0);
        QVERIFY(rig.state->isRunning());
        rig.add(chars(4));
        QVERIFY(rig.active);
        rig.frame(0);
        rig.frame(1000);
        QVERIFY(rig.state->scrollItems().front().xPos < 1000.0);
    }

    void clearWhileMoving()
    {
        RendererRig rig;
        rig.add(chars(4));
        rig.add(chars(4), DanmakuItemType::top);
        rig.frame(0);
        rig.state->clearDanmakuRenderer();
        QVERIFY(rig.state->scrollItems().empty());
        QVERIFY(rig.state->staticItems().empty());
        // Clearing empties the lists but leaves the ticker to the purge. frame(0) was the first
        // tick, so the twelve that follow include the 12th.
        QVERIFY(rig.active);
        for (int i = 0; i < 12; ++i)
            rig.frame(16);
        QVERIFY(!rig.active);
    }

    void handleAfterTheViewIsGone()
    {
        RendererRig rig;
        DanmakuRendererHandle handle(rig.state);
        QVERIFY(handle.isRunning());
        QCOMPARE(handle.viewHeight(), 720.0);
        // Two stages: first the state is disposed but still exists, then it is destroyed. The
        // handle has to take calls in both, and ends up reporting height 0 instead of the earlier
        // 720.
        rig.state->disposeDanmakuRenderer();
        handle.addItem(DanmakuContentItem{QStringLiteral("x")});
        handle.resume();
        handle.clear();
        QVERIFY(rig.state->scrollItems().empty());
        QVERIFY(!handle.isRunning());
        rig.state.reset();
        handle.pause();
        QVERIFY(!handle.isRunning());
        QCOMPARE(handle.viewHeight(), 0.0);
    }

    void drawnTextIsCut()
    {
        DanmakuContentItem item;
        item.text = QString(250, QChar(0x5F39));
        QCOMPARE(item.drawnText(), QString(200, QChar(0x5F39)) + QStringLiteral("…"));
        // Code points, not code units: an emoji is one.
        const QString emoji = QString::fromUcs4(U"😀");
        // Each emoji is two UTF-16 units, so these 200 make 400 units and still stay whole. A cut
        // by units could also split a surrogate pair.
        item.text = emoji.repeated(200);
        QCOMPARE(item.drawnText(), item.text);
        item.text = emoji.repeated(201);
        QCOMPARE(item.drawnText(), emoji.repeated(200) + QStringLiteral("…"));
        item.text = QStringLiteral("一\n二");
        QCOMPARE(item.drawnText(), QStringLiteral("一 二"));
    }

    void textForms()
    {
        DanmakuContentItem item;
        item.text = QStringLiteral("hi");
        item.color = 0xFF00FF00;
        item.type = DanmakuItemType::top;
        item.selfSend = true;
        QVERIFY(item.toString().startsWith(
            QStringLiteral("DanmakuContentItem<?>(text=\"hi\", color=0xff00ff00, type=top, selfSend. extra=")));
        QCOMPARE(danmakuItemTypeText(DanmakuItemType::bottom), QStringLiteral("DanmakuItemType.bottom"));
    }
};

QTEST_GUILESS_MAIN(TestDanmakuLanes)
#include "tst_danmaku_lanes.moc"
