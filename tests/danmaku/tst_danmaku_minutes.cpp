/*
 * Checks which minutes of comments the pipeline asks a fake service for, and what it does with the
 * replies. A request takes the minute from the playback position, skips it if it is already loaded
 * or in flight, and marks it pending until the reply fills the per-second buckets or fails.
 * Requests come from the playback tick, from a direct call or from the delayed first fetch after
 * an open. The open key ties a request to its source, so replies and timers of a replaced open
 * have no effect.
 */
#include "PipelineRig.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

QList<int> minutesAsked(const MinuteService &service)
{
    QList<int> minutes;
    // Whole division turns a start time into its minute: 60000 gives 1. Repeats are kept, in the
    // order of the calls.
    for (const auto &call : service.calls)
        minutes << int(call.startMs / 60000);
    return minutes;
}

} // namespace

// The service's comments loaded minute by minute ahead of the position.
class TestDanmakuMinutes : public QObject {
    Q_OBJECT
private slots:
    void minuteBoundaries_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("minute");
        // The minute is that of the position plus 3 s: 56 + 3 = 59 is still minute 0 and 57 + 3 =
        // 60 is minute 1. Likewise 116.9 gives 119.9, minute 1, and 117 gives 120, minute 2.
        QTest::newRow("0:56") << 56.0 << 0;
        QTest::newRow("0:57") << 57.0 << 1;
        QTest::newRow("1:56") << 116.9 << 1;
        QTest::newRow("1:57") << 117.0 << 2;
    }
    void minuteBoundaries()
    {
        QFETCH(double, position);
        QFETCH(int, minute);
        PipelineRig rig;
        rig.at(position);
        rig.pipeline->requestDanmakuMinute();
        QCOMPARE(minutesAsked(*rig.service), QList<int>{minute});
        const MinuteService::Call &call = rig.service->calls.front();
        QCOMPARE(call.endMs - call.startMs, 60000);
        QCOMPARE(call.request.part, QStringLiteral("第1集"));
    }

    void loadedMinuteIsBucketedAndLogged()
    {
        PipelineRig rig;
        rig.service->reply = PipelineRig::second(3, 5);
        rig.tick(1.0);
        QCOMPARE(rig.pipeline->fetchedMinutes(), QSet<int>{0});
        QVERIFY(rig.pipeline->pendingMinutes().isEmpty());
        QCOMPARE(rig.pipeline->fields().danmakuTotal, 5);
        // Asked once only.
        rig.tick(2.0);
        QCOMPARE(rig.service->calls.size(), 1);
        QCOMPARE(rig.session.logLinesStartingWith("DANMAKU_INTERNAL"),
                 QStringList{"DANMAKU_INTERNAL minute=0 fetched=5 total=5"});
        // And its comments come on screen with their second.
        rig.tick(3.0);
        // Five comments share second 3, but one go brings in only four; the fifth follows after a
        // further 32 ms.
        QCOMPARE(rig.shown().size(), 4);
        rig.session.time.advance(32ms);
        QCOMPARE(rig.shown().size(), 5);
    }

    void minuteInFlightIsNotAskedTwice()
    {
        PipelineRig rig;
        rig.service->hold = true;
        rig.tick(10.0);
        rig.tick(11.0);
        rig.pipeline->requestDanmakuMinute();
        QCOMPARE(rig.service->calls.size(), 1);
        // Being pending is what holds back the second tick and the direct request, as the minute
        // is not yet among the fetched ones.
        QCOMPARE(rig.pipeline->pendingMinutes(), QSet<int>{0});
        rig.service->answer();
        QTRY_VERIFY(rig.pipeline->pendingMinutes().isEmpty());
        QCOMPARE(rig.pipeline->fetchedMinutes(), QSet<int>{0});
    }

    void failedMinuteIsAskedAgain()
    {
        PipelineRig rig;
        rig.service->fail = true;
        rig.tick(20.0);
        // A failed minute must end up in neither set. Left as pending or fetched it would never be
        // asked for again, and its comments would be missing for good.
        QVERIFY(rig.pipeline->fetchedMinutes().isEmpty());
        QVERIFY(rig.pipeline->pendingMinutes().isEmpty());
        QCOMPARE(rig.session.logLinesStartingWith("DANMAKU_INTERNAL"),
                 QStringList{"DANMAKU_INTERNAL_ERROR minute=0 请求失败: video.danmaku: 超时"});
        rig.service->fail = false;
        rig.service->reply = PipelineRig::second(21, 2);
        rig.tick(21.0);
        QCOMPARE(minutesAsked(*rig.service), (QList<int>{0, 0}));
        QCOMPARE(rig.pipeline->fetchedMinutes(), QSet<int>{0});
    }

    void lateReplyOfAnotherSourceChangesNothing()
    {
        PipelineRig rig;
        rig.service->hold = true;
        rig.service->reply = PipelineRig::second(5, 7, QStringLiteral("old"));
        rig.tick(5.0);
        QCOMPARE(rig.pipeline->pendingMinutes(), QSet<int>{0});
        // The viewer switches episodes: a new open and a new source, whose
        // minute 0 is in flight too.
        rig.state->sharedContext()->openKey = QStringLiteral("key-2");
        // Forgets the old source's pending minute; otherwise the request for the new minute 0
        // would be taken for a repeat and dropped.
        rig.pipeline->resetForSource(episode("第2集"));
        rig.at(0.0);
        rig.service->reply = PipelineRig::second(5, 3, QStringLiteral("new"));
        rig.pipeline->requestDanmakuMinute();
        QCOMPARE(rig.service->calls.size(), 2);
        // The old reply comes late: the new source's load stays pending and
        // its buckets stay empty.
        rig.service->answer(0);
        QTRY_COMPARE(rig.service->gates.size(), size_t(2));
        QCoreApplication::processEvents();
        // Both loads are for minute 0, so the number alone cannot tell them apart. If the old
        // reply cleared the mark, the next request would load the minute a second time.
        QCOMPARE(rig.pipeline->pendingMinutes(), QSet<int>{0});
        QCOMPARE(rig.pipeline->fields().danmakuTotal, 0);
        rig.pipeline->requestDanmakuMinute();
        QCOMPARE(rig.service->calls.size(), 2);
        rig.service->answer(1);
        QTRY_VERIFY(rig.pipeline->pendingMinutes().isEmpty());
        QCOMPARE(rig.pipeline->fields().danmakuTotal, 3);
        QCOMPARE(danmakuBucket(rig.pipeline->fields(), 5)->front().id, QStringLiteral("new0"));
        QCOMPARE(rig.session.logLinesStartingWith("DANMAKU_INTERNAL"),
                 QStringList{"DANMAKU_INTERNAL minute=0 fetched=3 total=3"});
    }

    void noRequestOrOpenKeyAsksNothing()
    {
        PipelineRig rig;
        rig.state->sharedContext()->openKey.reset();
        rig.pipeline->requestDanmakuMinute();
        QVERIFY(rig.service->calls.isEmpty());
    }

    void firstFetchAfterTheOpen()
    {
        PipelineRig rig;
        rig.pipeline->scheduleInternalDanmakuFetch(QStringLiteral("key-1"));
        // Set after scheduling: the position counts when the timer fires, 1500 ms after the open,
        // and 75 + 3 = 78 s lies in minute 1.
        rig.at(75.0);
        rig.session.time.advance(1499ms);
        QVERIFY(rig.service->calls.isEmpty());
        rig.session.time.advance(1ms);
        QCOMPARE(minutesAsked(*rig.service), QList<int>{1});

        // For an open that was replaced meanwhile: nothing.
        rig.pipeline->scheduleInternalDanmakuFetch(QStringLiteral("key-1"));
        rig.state->sharedContext()->openKey = QStringLiteral("key-2");
        // Would be minute 2, which has not been loaded, so the count can stay at one only because
        // the key no longer matches.
        rig.at(130.0);
        rig.session.time.advance(2s);
        QCOMPARE(rig.service->calls.size(), 1);
    }
};

QTEST_MAIN(TestDanmakuMinutes)
#include "tst_danmaku_minutes.moc"
