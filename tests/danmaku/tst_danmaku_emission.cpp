/*
 * Drives a danmaku pipeline through a test rig and reads back what reached the renderer. Comments
 * are filed in buckets by second; a tick at a playback position starts a burst for its second,
 * which hands out its picks in batches 32 ms apart as the test steps the clock. Pausing,
 * buffering, seeking and resetting act on that same pipeline, so the tests look at the running
 * bursts and the last emitted second as well as at the comments shown. Limits, buckets and item
 * conversion are tested first through free functions, without a rig.
 */
#include "PipelineRig.h"
#include "danmaku/DanmakuLook.h"
#include "danmaku/DanmakuPlayerOptions.h"
#include "playback/session/PlayerKeyMap.h"

#include <QtTest>
#include <cmath>
#include <limits>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

// Buckets, paced emission and the renderer following playback.
class TestDanmakuEmission : public QObject {
    Q_OBJECT
private slots:
    // The limit follows the room on screen, held between 6 and 14, but never exceeds the bucket: 5
    // comments give 5 and an empty bucket gives 0. From 18 comments on the second counts as
    // crowded and the limit drops, here from 13 to 10. Area is clamped to 10 to 100 and the font
    // to at most 35 before they count.
    void burstLimit_data()
    {
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("bucket");
        QTest::addColumn<double>("font");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("limit");
        QTest::newRow("720, bucket 17") << 100 << 17 << 21.0 << 720.0 << 13;
        QTest::newRow("720, bucket 18 (crowded)") << 100 << 18 << 21.0 << 720.0 << 10;
        QTest::newRow("720, bucket 5") << 100 << 5 << 21.0 << 720.0 << 5;
        QTest::newRow("area 50") << 50 << 17 << 21.0 << 720.0 << 6;
        QTest::newRow("view height 0") << 100 << 17 << 21.0 << 0.0 << 6;
        QTest::newRow("font 40 counts as 35") << 100 << 17 << 40.0 << 720.0 << 8;
        QTest::newRow("area 5 counts as 10") << 5 << 17 << 21.0 << 720.0 << 6;
        QTest::newRow("area 150 counts as 100") << 150 << 17 << 21.0 << 720.0 << 13;
        QTest::newRow("empty bucket") << 100 << 0 << 21.0 << 720.0 << 0;
        QTest::newRow("tall view still at most 14") << 100 << 17 << 21.0 << 2160.0 << 14;
    }
    void burstLimit()
    {
        QFETCH(int, area);
        QFETCH(int, bucket);
        QFETCH(double, font);
        QFETCH(double, height);
        QFETCH(int, limit);
        QCOMPARE(danmakuBurstLimit(area, bucket, font, 1.0, height), limit);
    }

    // Scales and heights no viewer sets, which the sanitizer build would
    // report as an out-of-range conversion before the fix.
    void burstLimitOddScale_data()
    {
        // The bucket stays at 17, so neither its size nor the crowded rule hides the two ends of
        // the range. A vanishing lane height or an endless view ends at the cap of 14, and a scale
        // that gives no usable lane height falls back to one lane and the floor of 6.
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("height");
        QTest::addColumn<int>("limit");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("scale 0: lanes without end") << 0.0 << 720.0 << 14;
        QTest::newRow("scale 1e-300") << 1e-300 << 720.0 << 14;
        QTest::newRow("infinite view") << 1.0 << inf << 14;
        QTest::newRow("negative scale: one lane") << -1.0 << 720.0 << 6;
        QTest::newRow("NaN scale: one lane") << std::nan("") << 720.0 << 6;
        QTest::newRow("infinite scale: one lane") << inf << 720.0 << 6;
    }
    void burstLimitOddScale()
    {
        QFETCH(double, scale);
        QFETCH(double, height);
        QFETCH(int, limit);
        QCOMPARE(danmakuBurstLimit(100, 17, 21.0, scale, height), limit);
    }

    void bucketsAndKeys()
    {
        DanmakuFields fields;
        // The list covers the edges: a time before zero, one past the last bucket, two comments of
        // one second in the wrong order, and an empty text. The empty one is dropped, which is why
        // five entries count as 4.
        DanmakuCommentList list{{"a", -300, "早", 0xFFFFFF, 0, kDanmakuSourceInternal},
                                {"b", 90'000'000, "晚", 0xFFFFFF, 0, kDanmakuSourceExternal},
                                {"c", 5900, "后", 0xFFFFFF, 0, kDanmakuSourceInternal},
                                {"d", 5100, "先", 0xFFFFFF, 0, kDanmakuSourceInternal},
                                {"e", 5000, "", 0xFFFFFF, 0, kDanmakuSourceInternal}};
        QCOMPARE(addDanmakuToBuckets(fields, list), 4);
        QCOMPARE(fields.danmakuTotal, 4);
        QCOMPARE(danmakuBucket(fields, 0)->front().id, QStringLiteral("a"));
        // 90,000,000 ms is second 90,000, which is clamped to the last bucket, 86,400. In the same
        // way -300 ms lands in bucket 0.
        QCOMPARE(danmakuBucket(fields, 86400)->front().id, QStringLiteral("b"));
        // "d" at 5100 ms was added after "c" at 5900 ms, yet stands first: a bucket is kept in
        // time order.
        QCOMPARE(danmakuBucket(fields, 5)->front().id, QStringLiteral("d"));
        QCOMPARE(fields.externalDanmakuKeys.size(), 1);
        // The same list again adds nothing.
        QCOMPARE(addDanmakuToBuckets(fields, list), 0);
        QCOMPARE(fields.danmakuTotal, 4);
        QCOMPARE(danmakuBucket(fields, 5)->size(), qsizetype(2));
        // A second without comments has no bucket at all, so callers must test the result before
        // they dereference it.
        QVERIFY(!danmakuBucket(fields, 6));
    }

    void contentItems()
    {
        // Mode 5 is a top comment, 4 a bottom one and 3 scrolls. The source colour has no alpha,
        // so 0x00FF00 must become 0xFF00FF00, or the text would be fully transparent.
        const DanmakuContentItem top = toDanmakuContentItem({"x", 0, "顶", 0x00FF00, 5, kDanmakuSourceInternal});
        QCOMPARE(top.type, DanmakuItemType::top);
        QCOMPARE(top.color, QRgb(0xFF00FF00));
        QVERIFY(!top.selfSend);
        QCOMPARE(toDanmakuContentItem({"x", 0, "底", 0, 4, kDanmakuSourceInternal}).type, DanmakuItemType::bottom);
        QCOMPARE(toDanmakuContentItem({"x", 0, "滚", 0, 3, kDanmakuSourceInternal}, true).type,
                 DanmakuItemType::scroll);
    }

    void crowdedSecondIsSpreadOverThreeBatches()
    {
        PipelineRig rig;
        rig.pipeline->addDanmakuToBuckets(PipelineRig::second(5, 20));
        rig.tick(5.2);
        QCOMPARE(rig.pipeline->lastEmittedSecond(), 5);
        // Ten of the twenty comments are picked, evenly spread by taking every second one, so the
        // whole second is represented. They come in batches of 4, 4 and 2: the first at once, the
        // others after 32 ms each.
        QCOMPARE(rig.shown(), (QStringList{"c0", "c2", "c4", "c6"}));
        rig.session.time.advance(32ms);
        QCOMPARE(rig.shown().size(), 8);
        rig.session.time.advance(32ms);
        QCOMPARE(rig.shown(), (QStringList{"c0", "c2", "c4", "c6", "c8", "c10", "c12", "c14", "c16", "c18"}));
        QCOMPARE(rig.pipeline->runningBursts(), 0);
        // The same second again emits nothing more.
        rig.tick(5.6);
        // Called directly as well as through the tick, to show that the pipeline itself refuses a
        // second it has already emitted.
        rig.pipeline->emitDanmakuSecond(5600ms);
        QCOMPARE(rig.shown().size(), 10);
    }

    void batchStopsAtItsTimeBudget()
    {
        PipelineRig rig;
        rig.pipeline->addDanmakuToBuckets(PipelineRig::second(3, 10));
        // Each look at the stopwatch shows 700 µs more: the third pick passes 2 ms.
        rig.stopwatchStep = 700;
        rig.tick(3.0);
        // Three picks take 2100 µs, so the batch ends one short of the usual four. The rest is
        // postponed, not lost: the next batch starts with a fresh budget and brings three more.
        QCOMPARE(rig.shown().size(), 3);
        rig.session.time.advance(32ms);
        QCOMPARE(rig.shown().size(), 6);
    }

    void leavingTheStateDropsTheBurst_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("pause") << "pause";
        QTest::newRow("buffering") << "buffering";
        QTest::newRow("seek to another second") << "seek";
        QTest::newRow("timeline reset") << "reset";
        QTest::newRow("danmaku off") << "off";
    }
    void leavingTheStateDropsTheBurst()
    {
        QFETCH(QString, change);
        PipelineRig rig;
        rig.pipeline->addDanmakuToBuckets(PipelineRig::second(7, 20));
        rig.tick(7.1);
        // Only the first batch of four is out here, so the burst still has picks left for the
        // change to drop.
        QCOMPARE(rig.shown().size(), 4);
        if (change == "pause")
            rig.state->updatePlaybackFlags(false);
        else if (change == "buffering")
            rig.state->updatePlaybackFlags(std::nullopt, true);
        else if (change == "seek")
            rig.at(30.0);
        else if (change == "reset")
            rig.pipeline->resetDanmakuTimeline();
        else
            rig.state->updatePlayerUiState({.danmakuEnabled = false});
        // 100 ms is longer than the two remaining 32 ms steps, so a burst that survived would have
        // shown more by now.
        rig.session.time.advance(100ms);
        QCOMPARE(rig.pipeline->runningBursts(), 0);
        // A reset also clears the screen; the other changes leave the four comments already shown.
        QCOMPARE(rig.shown().size(), change == "reset" ? 0 : 4);
    }

    void emissionNeedsPlaybackAndAPosition()
    {
        PipelineRig rig;
        rig.pipeline->addDanmakuToBuckets(PipelineRig::second(0, 2));
        // Position zero counts as no position yet, so nothing is shown although bucket 0 has two
        // comments. At 400 ms, still second 0, they may come.
        rig.pipeline->emitDanmakuSecond(0us);
        QVERIFY(rig.shown().isEmpty());
        // A second without comments leaves the last emitted one.
        rig.pipeline->emitDanmakuSecond(3s);
        // If an empty second were recorded as emitted, comments that are loaded for it later could
        // not be shown.
        QCOMPARE(rig.pipeline->lastEmittedSecond(), -1);
        rig.state->updatePlaybackFlags(false);
        rig.pipeline->emitDanmakuSecond(400ms);
        QVERIFY(rig.shown().isEmpty());
        rig.play();
        rig.pipeline->emitDanmakuSecond(400ms);
        QCOMPARE(rig.shown().size(), 2);
        QCOMPARE(rig.pipeline->lastEmittedSecond(), 0);
    }

    void seekToTheSameSecondShowsItAgain()
    {
        PipelineRig rig;
        rig.pipeline->addDanmakuToBuckets(PipelineRig::second(4, 3));
        rig.tick(4.2);
        QCOMPARE(rig.shown().size(), 3);
        // The reset must forget the last emitted second; otherwise 4.5, which is the same second
        // as 4.2, would be refused as a repeat. It clears the screen but leaves the renderer
        // running.
        rig.pipeline->resetDanmakuTimeline();
        QVERIFY(rig.shown().isEmpty());
        QVERIFY(rig.handle->isRunning());
        rig.tick(4.5);
        QCOMPARE(rig.shown().size(), 3);
    }

    void secondLandedOnWhilePausedShowsOnPlay()
    {
        PipelineRig rig;
        rig.pipeline->addDanmakuToBuckets(PipelineRig::second(7, 3));
        rig.state->updatePlaybackFlags(false);
        rig.pipeline->resetDanmakuTimeline();
        // While paused these ticks show nothing and must not mark second 7 as emitted, or it would
        // be lost when playback starts.
        rig.tick(7.3);
        rig.tick(7.6);
        QVERIFY(rig.shown().isEmpty());
        rig.play();
        // Checked without another tick: starting playback itself emits the second that was landed
        // on.
        QCOMPARE(rig.shown().size(), 3);
        QCOMPARE(rig.pipeline->lastEmittedSecond(), 7);
        // Once only: a pause and play within that second add nothing.
        rig.state->updatePlaybackFlags(false);
        rig.play();
        rig.tick(7.9);
        QCOMPARE(rig.shown().size(), 3);
    }

    void shortBufferingKeepsCommentsMoving()
    {
        PipelineRig rig;
        QVERIFY(rig.handle->isRunning());
        // The first argument is the playing flag and the second is buffering; nullopt leaves a
        // flag as it is. Buffering does not stop the renderer at once but starts a timer, so that
        // a short stall does not freeze the comments.
        rig.state->updatePlaybackFlags(std::nullopt, true);
        QVERIFY(rig.pipeline->pauseTimerPending());
        rig.session.time.advance(200ms);
        QVERIFY(rig.handle->isRunning());
        rig.state->updatePlaybackFlags(std::nullopt, false);
        QVERIFY(!rig.pipeline->pauseTimerPending());
        // Longer than the delay, to prove that the end of buffering cancelled the timer: had it
        // still run, it would stop the renderer during normal playback.
        rig.session.time.advance(400ms);
        QVERIFY(rig.handle->isRunning());

        rig.state->updatePlaybackFlags(std::nullopt, true);
        // This stall outlasts the delay, which therefore lies above 200 ms and at most at 400 ms.
        // When buffering ends the renderer starts again with no wait.
        rig.session.time.advance(400ms);
        QVERIFY(!rig.handle->isRunning());
        rig.state->updatePlaybackFlags(std::nullopt, false);
        QVERIFY(rig.handle->isRunning());
        // Paused or off: at once.
        rig.state->updatePlaybackFlags(false);
        QVERIFY(!rig.handle->isRunning());
    }

    void newSourceEmptiesEverything_data()
    {
        QTest::addColumn<bool>("withRequest");
        QTest::addColumn<bool>("outsideOn");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("detail");
        QTest::newRow("no request") << false << true << false << "未接入" << "正在等待播放信息";
        QTest::newRow("outside comments off") << true << false << false << "已关闭" << "仅显示站内弹幕";
        QTest::newRow("otherwise") << true << true << true << "自动匹配中" << "正在搜索外部弹幕";
    }
    void newSourceEmptiesEverything()
    {
        QFETCH(bool, withRequest);
        QFETCH(bool, outsideOn);
        QFETCH(bool, busy);
        QFETCH(QString, label);
        QFETCH(QString, detail);
        PipelineRig rig;
        // Must come before resetForSource, which chooses the label and the busy flag from this
        // setting and from whether there is a request.
        if (!outsideOn)
            rig.pipeline->external().disableExternalDanmaku();
        rig.pipeline->addDanmakuToBuckets(PipelineRig::second(2, 20));
        // Twenty comments leave a burst half done, so the reset meets one that still wants to read
        // its bucket.
        rig.tick(2.0);
        QVERIFY(!rig.shown().isEmpty());
        rig.pipeline->resetForSource(withRequest ? std::optional(episode("第2集")) : std::nullopt);
        QVERIFY(rig.shown().isEmpty());
        QCOMPARE(rig.pipeline->fields().danmakuTotal, 0);
        // The keys must go along with the buckets: a key left behind would make the same comment
        // of the new source count as a duplicate.
        QVERIFY(rig.pipeline->fields().danmakuKeys.isEmpty());
        QCOMPARE(rig.pipeline->lastEmittedSecond(), -1);
        // The burst under way finds its bucket gone and stops.
        rig.session.time.advance(100ms);
        QVERIFY(rig.shown().isEmpty());
        QCOMPARE(rig.pipeline->runningBursts(), 0);
        const PlayerUiState &ui = rig.state->notifiers()->uiState();
        QCOMPARE(ui.externalDanmakuBusy, busy);
        QCOMPARE(ui.externalDanmakuLabel, label);
        QCOMPARE(ui.externalDanmakuDetail, detail);
    }

    void viewersOwnComment()
    {
        PipelineRig rig;
        rig.state->updatePlayerUiState({.danmakuColor = 0xFE0302});
        rig.at(12.345);
        // Text is trimmed first, so blanks alone are refused and add nothing to the buckets.
        QVERIFY(!rig.pipeline->sendLocalDanmaku(QStringLiteral("   ")));
        QCOMPARE(rig.pipeline->fields().danmakuTotal, 0);
        QVERIFY(rig.pipeline->sendLocalDanmaku(QStringLiteral("  hello  ")));
        QCOMPARE(rig.pipeline->fields().danmakuTotal, 1);
        // The viewer's comment reaches the renderer straight away, without waiting for a tick to
        // emit its second. It carries the colour set above, made opaque.
        const DanmakuItem &item = rig.renderer.state->scrollItems().back();
        QCOMPARE(item.content.text, QStringLiteral("hello"));
        QVERIFY(item.content.selfSend);
        QCOMPARE(item.content.color, QRgb(0xFFFE0302));
        QCOMPARE(item.content.extra.source, QStringLiteral("local"));
        QCOMPARE(item.content.extra.timeMs, 12345);
        QVERIFY(item.content.extra.id.startsWith(QStringLiteral("local:")));
        QCOMPARE(rig.state->notifiers()->toast().message, QStringLiteral("已发送弹幕：hello"));
        // It stays in its bucket and comes again after a seek back.
        QCOMPARE(danmakuBucket(rig.pipeline->fields(), 12)->size(), qsizetype(1));
    }

    // The speed that plays reaches the comments: twice the speed while the
    // right arrow is held, also when the guard's cap or the look changes
    // their options meanwhile, and the viewer's own speed once it is let go.
    void commentsMoveWithTheHeldSpeed()
    {
        PipelineRig rig;
        PlayerViewState &state = *rig.state;
        const auto key = [&](PlayerKeyEvent::Kind kind) {
            // The event loop is run after each key so that work queued by the key handler is done
            // before the checks.
            state.handlePlayerKey({Qt::Key_Right, kind});
            QCoreApplication::processEvents();
        };
        // The expected value is built from the current look at each call, so it stays right after
        // the opacity changes below.
        const auto scrollAt = [&](double rate) {
            return buildDanmakuRenderOptions(danmakuLookOf(state), rate).scrollSeconds;
        };
        const auto scroll = [&] { return rig.renderer.state->options().scrollSeconds; };
        // If both rates gave the same scroll time, the comparisons below would pass without
        // proving anything.
        QVERIFY(scrollAt(2.0) != scrollAt(1.0));

        key(PlayerKeyEvent::Kind::Down);
        // The hold is checked after a repeat has followed the press, which tells it from a single
        // tap.
        key(PlayerKeyEvent::Kind::Repeat);
        QCOMPARE(state.notifiers()->uiState().playbackSpeed, 2.0);
        QCOMPARE(scroll(), scrollAt(2.0));
        // The cap and the opacity each rebuild the options. A rebuild that fell back to normal
        // speed would show in the scroll check that follows.
        rig.pipeline->updateRenderOptions(30);
        QCOMPARE(rig.renderer.state->options().fpsCap, 30);
        QCOMPARE(scroll(), scrollAt(2.0));
        setDanmakuOpacity(state, 50);
        QCOMPARE(rig.renderer.state->options().opacity, 0.5);
        QCOMPARE(scroll(), scrollAt(2.0));

        key(PlayerKeyEvent::Kind::Up);
        QCOMPARE(state.notifiers()->uiState().playbackSpeed, 1.0);
        QCOMPARE(scroll(), scrollAt(1.0));
    }

    // A speed chosen in the menu moves the comments too.
    void commentsMoveWithTheChosenSpeed()
    {
        PipelineRig rig;
        PlayerViewState &state = *rig.state;
        const auto scrollAt = [&](double rate) {
            return buildDanmakuRenderOptions(danmakuLookOf(state), rate).scrollSeconds;
        };
        startIgnoringFailure(state.adjustments()->setPlaybackSpeed(1.5));
        // The speed change finishes later, so this waits for the state to report it. The
        // renderer's options are then compared without a wait: they must already match.
        QTRY_COMPARE(state.notifiers()->uiState().playbackSpeed, 1.5);
        QCOMPARE(rig.renderer.state->options().scrollSeconds, scrollAt(1.5));
    }

    void teardownCancelsEverything()
    {
        PipelineRig rig;
        rig.pipeline->addDanmakuToBuckets(PipelineRig::second(9, 20));
        rig.tick(9.0);
        // Buffering has just begun and no time passes, so the pause timer is still pending when
        // the player is disposed.
        rig.state->updatePlaybackFlags(std::nullopt, true);
        rig.state->disposePlayer();
        // Disposing the state must cancel the pipeline's work at once, since the pipeline lives on
        // here and a late timer would act on a disposed player.
        QCOMPARE(rig.pipeline->runningBursts(), 0);
        QVERIFY(!rig.pipeline->pauseTimerPending());
    }
};

// The speed tests run queued work through processEvents and QTRY_COMPARE, which rely on the
// application object created here.
QTEST_MAIN(TestDanmakuEmission)
#include "tst_danmaku_emission.moc"
