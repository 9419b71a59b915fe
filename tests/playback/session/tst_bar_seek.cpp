// Seeks from the seek bar: a drag's many targets become few seeks, the last
// at the release position, in virtual time with the player's replies held.
#include "SessionTestSupport.h"

#include "AwaitTask.h"
#include "playback/session/BarSeek.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

QStringList seeks(SessionFixture &f) { return f.player().callsStartingWith(QStringLiteral("command seek")); }

// Lets the running seek answer.
void answer(SessionFixture &f)
{
    f.player().releaseReplies();
    QCoreApplication::processEvents();
    f.player().holdReplies(true);
}

} // namespace

class TestBarSeek : public QObject {
    Q_OBJECT
private slots:
    void tapSeeksAtOnce()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        f.player().clearCalls();
        // Three quarters of a 20-minute episode.
        state.barSeek()->queueSeekFromBar(0.75 * 1200000);
        QCoreApplication::processEvents();
        QCOMPARE(seeks(f), QStringList{"command seek 900.000 absolute"});
    }

    void dragCoalescesAndEndsAtTheRelease()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        BarSeek &bar = *state.barSeek();
        f.player().clearCalls();
        f.player().holdReplies(true);
        for (int i = 1; i <= 10; ++i)
            bar.queueSeekFromBar(i * 1000.0);
        QCOMPARE(seeks(f).size(), 1);
        answer(f);
        // The next one waits 100 ms after the first ended, with the newest target.
        QCOMPARE(seeks(f).size(), 1);
        f.time.advance(99ms);
        QCOMPARE(seeks(f).size(), 1);
        f.time.advance(1ms);
        QCoreApplication::processEvents();
        QCOMPARE(seeks(f).last(), QStringLiteral("command seek 10.000 absolute"));
        // The release while that runs is sought right after it, without the pause.
        bar.queueSeekFromBar(11000);
        bar.finishSeekFromBar(12500);
        answer(f);
        QCOMPARE(seeks(f).size(), 3);
        QCOMPARE(seeks(f).last(), QStringLiteral("command seek 12.500 absolute"));
        answer(f);
        f.time.advance(500ms);
        QCOMPARE(seeks(f).size(), 3);
        QVERIFY(!bar.seekInFlight());
    }

    void failedSeekGoesOn()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        BarSeek &bar = *state.barSeek();
        f.player().clearCalls();
        f.player().failOn(QStringLiteral("seek"));
        f.player().holdReplies(true);
        bar.queueSeekFromBar(1000);
        bar.finishSeekFromBar(2000);
        answer(f);
        QVERIFY(f.waitForLog(QStringLiteral("UI_SEEK_ERROR ")));
        QCOMPARE(seeks(f).size(), 2);
        QCOMPARE(seeks(f).last(), QStringLiteral("command seek 2.000 absolute"));
    }

    // Another episode opened while a seek of the old one ran: its pending
    // targets are dropped.
    void sourceChangeDropsPending()
    {
        SessionFixture f;
        PlayerViewState &state = f.start(episode("第1集"));
        BarSeek &bar = *state.barSeek();
        f.player().clearCalls();
        f.player().holdReplies(true);
        bar.queueSeekFromBar(1000);
        bar.queueSeekFromBar(2000);
        bar.finishSeekFromBar(3000);
        state.sharedContext()->openKey = QStringLiteral("another open");
        answer(f);
        f.time.advance(500ms);
        QCOMPARE(seeks(f).size(), 1);
        QVERIFY(!bar.pendingSeekMs());
        QVERIFY(!bar.seekInFlight());
    }
};

QTEST_GUILESS_MAIN(TestBarSeek)
#include "tst_bar_seek.moc"
