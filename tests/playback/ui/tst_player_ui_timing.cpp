/*
 * Checks the timed side of the player UI on a virtual clock: toasts that hide, the resume prompt
 * that expires, and the throttled playback position, along with the cursor, keyboard hold and
 * fullscreen guard helpers. Nothing fires until a test advances the clock, so a limit can be
 * tested on both sides, one millisecond apart. The scheduler's pending count shows whether a timer
 * was really cancelled or merely had no visible effect. Where a log is involved, it must be
 * flushed before its file is read.
 */
#include "FakeClock.h"
#include "TempDataDir.h"
#include "playback/log/PlayerLog.h"
#include "playback/ui/FullscreenGuard.h"
#include "playback/ui/KeyboardHoldState.h"
#include "playback/ui/NativeCursor.h"
#include "playback/ui/PlayerUiPublisher.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

using namespace tavik;
using namespace std::chrono_literals;

namespace {

// The publisher is not handed `time`, yet its timers run on it, so `time` is declared first: it
// exists before the publisher is built and goes away after it. The spy comes last because it needs
// the publisher's notifiers.
struct Fixture {
    test::VirtualTime time;
    bool active = true;
    PlayerUiPublisher publisher{[this] { return active; }, nullptr};
    QSignalSpy positionSpy{publisher.notifiers(), &PlayerUiNotifiers::positionChanged};
    QString message() const { return publisher.notifiers()->toast().message; }
    bool promptVisible() const { return publisher.notifiers()->toast().resumePromptVisible; }
    std::chrono::microseconds shownPosition() const { return publisher.notifiers()->position().position; }
};

// Returns the log's lines without their first space-separated word, so tests can compare the rest
// exactly: "T ui text" becomes "ui text". A file that cannot be opened gives an empty list, which
// then fails the caller's comparison.
QStringList events(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    for (const QString &line : QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts))
        out.append(line.section(' ', 1));
    return out;
}

} // namespace

class TestPlayerUiTiming : public QObject {
    Q_OBJECT
private slots:
    void toastHidesAfter2200ms()
    {
        Fixture f;
        QVERIFY(f.publisher.showPlayerToast("已切换到 1080P"));
        QCOMPARE(f.message(), QStringLiteral("已切换到 1080P"));
        // One millisecond short of the limit the text must still be there; the single millisecond
        // after it makes 2200.
        f.time.advance(2199ms);
        QCOMPARE(f.message(), QStringLiteral("已切换到 1080P"));
        f.time.advance(1ms);
        QCOMPARE(f.message(), QString());
        // The hide timer runs once and must not arm itself again.
        QCOMPARE(f.time.scheduler().pendingCount(), 0);
    }

    // Only the last toast's 2.2 s count, also when it repeats the text.
    void laterToastRestartsTheCount_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("gapMs");
        QTest::newRow("newer toast") << "first" << "second" << 1000;
        QTest::newRow("same text again") << "again" << "again" << 2000;
    }
    // With a gap of 2000 ms the first toast's timer would fire 200 ms after the second toast
    // appears, and with 1000 ms after 1200 ms. The text still standing at 2199 ms shows that the
    // older timer no longer counts. The row with equal texts guards against skipping the restart
    // because the message did not change.
    void laterToastRestartsTheCount()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, gapMs);
        Fixture f;
        f.publisher.showPlayerToast(first);
        f.time.advance(std::chrono::milliseconds(gapMs));
        f.publisher.showPlayerToast(second);
        f.time.advance(2199ms);
        QCOMPARE(f.message(), second);
        f.time.advance(1ms);
        QCOMPARE(f.message(), QString());
    }

    void emptyClearsAtOnceAndStayingToastStays()
    {
        Fixture f;
        f.publisher.showPlayerToast("going");
        // An empty text is a request to clear. It also has to drop the hide timer of the toast
        // before it, hence the pending count of 0.
        f.publisher.showPlayerToast(QString());
        QCOMPARE(f.message(), QString());
        QCOMPARE(f.time.scheduler().pendingCount(), 0);
        // False as the second argument means no automatic hiding, for messages that stand until
        // something replaces them.
        f.publisher.showPlayerToast("正在切换清晰度...", false);
        f.time.advance(60s);
        QCOMPARE(f.message(), QStringLiteral("正在切换清晰度..."));
    }

    // Both showing a toast and hiding it change the message alone. Three seconds is past the 2.2 s
    // limit, so the error has been through both steps.
    void toastKeepsTheError()
    {
        Fixture f;
        f.publisher.updateToastState({.error = ErrorChange::to("E")});
        f.publisher.showPlayerToast("msg");
        f.time.advance(3s);
        QCOMPARE(f.publisher.notifiers()->toast().error, std::optional<QString>("E"));
    }

    // The timer is left pending on purpose. When it fires, the update it makes meets the inactive
    // flag and changes nothing, so the text stays.
    void timerOfADisposedViewDoesNothing()
    {
        Fixture f;
        f.publisher.showPlayerToast("msg");
        f.active = false;
        f.time.advance(3s);
        QCOMPARE(f.message(), QStringLiteral("msg"));
    }

    // The fixture's own publisher has no log, so a second one is built with it; the fixture still
    // provides the virtual time. The log is declared before that publisher and so outlives it, and
    // the temporary folder outlives both.
    void toastAndLogRedactsAndLogs()
    {
        test::TempDataDir data;
        Fixture f;
        PlayerLog log(data.file("probe.log"));
        PlayerUiPublisher publisher([] { return true; }, &log);
        QVERIFY(publisher.showToastAndLog("打开失败：https://cdn.example/v.m3u8?sign=abc"));
        QCOMPARE(publisher.notifiers()->toast().message,
                 QStringLiteral("打开失败：https://cdn.example/v.m3u8?<redacted>"));
        // Writing may still be under way when the toast call returns, so the test waits for the
        // flush before it reads the file.
        log.flushPlayerLog().waitForFinished();
        QCOMPARE(events(log.file()), QStringList{"ui 打开失败：https://cdn.example/v.m3u8?<redacted>"});
    }

    // Five seconds is the smallest resume point that gets an offer, and the prompt also stands for
    // five seconds: visible at 4999 ms, gone at 5000. Expiry counts as handled, just as a
    // dismissal does.
    void resumePromptFor5s()
    {
        Fixture f;
        f.publisher.resetResumeOffer(5);
        QVERIFY(!f.publisher.resumeHandled());
        f.publisher.showResumePrompt();
        QVERIFY(f.promptVisible());
        QCOMPARE(f.publisher.notifiers()->toast().resumeSeconds, 5);
        f.time.advance(4999ms);
        QVERIFY(f.promptVisible());
        f.time.advance(1ms);
        QVERIFY(!f.promptVisible());
        QVERIFY(f.publisher.resumeHandled());
        // Once handled the offer is not made again for this source.
        f.publisher.showResumePrompt();
        QVERIFY(!f.promptVisible());
    }

    // One second below the limit, the offer is marked as handled at reset, so showing the prompt
    // later does nothing and arms no timer.
    void noResumePromptBelow5s()
    {
        Fixture f;
        f.publisher.resetResumeOffer(4);
        QVERIFY(f.publisher.resumeHandled());
        f.publisher.showResumePrompt();
        QVERIFY(!f.promptVisible());
        QCOMPARE(f.time.scheduler().pendingCount(), 0);
    }

    void dismissHidesAndCancels()
    {
        Fixture f;
        f.publisher.resetResumeOffer(120);
        f.publisher.showResumePrompt();
        f.publisher.dismissResumePrompt();
        QVERIFY(!f.promptVisible());
        QVERIFY(f.publisher.resumeHandled());
        // If the timer were only ignored and not cancelled, it would still be counted here.
        QCOMPARE(f.time.scheduler().pendingCount(), 0);
    }

    // Events every 50 ms publish at most once per 250 ms; the last value of a
    // burst arrives within 250 ms.
    void positionThrottle()
    {
        // Position i is stored at (i - 1) * 50 ms, so the last one, 2000 ms, arrives at 1950 ms on
        // the clock. It is the trailing timer that has to bring it out.
        Fixture f;
        std::vector<std::chrono::microseconds> publishTimes;
        QObject::connect(f.publisher.notifiers(), &PlayerUiNotifiers::positionChanged,
                         [&] { publishTimes.push_back(f.time.clock().monotonic()); });
        for (int i = 1; i <= 40; ++i) {
            f.publisher.storePlaybackTimes(std::chrono::milliseconds(i * 50), std::nullopt, std::nullopt);
            f.publisher.publishPlaybackPosition(false);
            if (i == 1)
                QCOMPARE(f.positionSpy.count(), 1); // the first publish is immediate
            f.time.advance(50ms);
        }
        // Gives the trailing publish a full throttle interval in which to run after the last
        // event.
        f.time.advance(250ms);
        for (size_t i = 1; i < publishTimes.size(); ++i)
            QVERIFY(publishTimes[i] - publishTimes[i - 1] >= 250ms);
        // One publish at 0 and one each 250 ms up to 2000 ms makes nine; the range leaves room for
        // slightly later firing, but not for a burst or a stall.
        QVERIFY(publishTimes.size() >= 7 && publishTimes.size() <= 9);
        QCOMPARE(f.shownPosition(), std::chrono::microseconds(2000ms));
        QVERIFY(publishTimes.back() - std::chrono::microseconds(40 * 50ms) <= 250ms);
        QCOMPARE(f.time.scheduler().pendingCount(), 0);
    }

    // Both publishes happen at the same virtual instant, so the second signal is due to the force
    // flag alone. An absent time leaves the stored one as it was, which lets the duration be set
    // on its own.
    void forceSkipsTheThrottle()
    {
        Fixture f;
        f.publisher.storePlaybackTimes(1s, std::nullopt, std::nullopt);
        f.publisher.publishPlaybackPosition(false);
        f.publisher.storePlaybackTimes(std::nullopt, 1500s, std::nullopt);
        f.publisher.publishPlaybackPosition(true);
        QCOMPARE(f.positionSpy.count(), 2);
        QCOMPARE(f.publisher.notifiers()->position().duration, std::chrono::microseconds(1500s));
    }

    void hiddenControlsPublishNothing()
    {
        Fixture f;
        f.publisher.storePlaybackTimes(500ms, std::nullopt, std::nullopt);
        f.publisher.publishPlaybackPosition(false);
        f.publisher.storePlaybackTimes(1s, std::nullopt, std::nullopt);
        f.publisher.publishPlaybackPosition(false); // arms the trailing publish
        QCOMPARE(f.time.scheduler().pendingCount(), 1);
        // From here on the pending trailing publish must be gone, and even a forced publish stays
        // silent. Storing still works while hidden, which is why 2 s and 5 s are there to be shown
        // later.
        f.publisher.setControlsVisible(false);
        f.publisher.storePlaybackTimes(2s, std::nullopt, 5s);
        f.publisher.publishPlaybackPosition(false);
        QCOMPARE(f.time.scheduler().pendingCount(), 0);
        f.time.advance(2s);
        f.publisher.publishPlaybackPosition(true);
        QCOMPARE(f.positionSpy.count(), 1);
        QCOMPARE(f.shownPosition(), std::chrono::microseconds(500ms));
        // Showing the controls publishes the current values at once.
        f.publisher.setControlsVisible(true);
        f.publisher.publishPlaybackPosition(true);
        // Showing the controls and the forced publish after it add one signal between them, since
        // the second has no new values to bring.
        QCOMPARE(f.positionSpy.count(), 2);
        QCOMPARE(f.publisher.notifiers()->position(), (PlaybackPosition{2s, 0s, 5s}));
    }

    void tearDownCancelsTimers()
    {
        Fixture f;
        f.publisher.showPlayerToast("t");
        f.publisher.resetResumeOffer(30);
        f.publisher.showResumePrompt();
        f.publisher.storePlaybackTimes(1s, std::nullopt, std::nullopt);
        f.publisher.publishPlaybackPosition(false);
        f.publisher.publishPlaybackPosition(false);
        // The three are the toast's hide timer, the prompt's expiry and the trailing position
        // publish, which the second publish call armed.
        QCOMPARE(f.time.scheduler().pendingCount(), 3);
        f.publisher.cancelTimers();
        f.publisher.disposePlayerUiNotifiers();
        QCOMPARE(f.time.scheduler().pendingCount(), 0);
        QVERIFY(f.publisher.notifiers()->isDisposed());
    }

    // A request to hide without a handler is logged, once, although it is made twice. The hidden
    // state is remembered all the same, so the handler set later is asked to show the cursor
    // again, and a second restore finds nothing left to do.
    void cursorHook()
    {
        test::TempDataDir data;
        PlayerLog log(data.file("probe.log"));
        NativeCursor cursor(&log);
        cursor.restoreCursorVisible(); // nothing hidden: nothing asked
        cursor.applyHidden(true);
        cursor.applyHidden(true);
        log.flushPlayerLog().waitForFinished();
        QCOMPARE(events(log.file()),
                 QStringList{"CURSOR_NATIVE_MISSING visible=false no native fullscreen channel"});

        QList<bool> asked;
        cursor.setHandler([&asked](bool visible) { asked.append(visible); });
        cursor.restoreCursorVisible();
        cursor.restoreCursorVisible();
        QCOMPARE(asked, QList<bool>{true});
        QVERIFY(!cursor.hidden());
    }

    // The timers' callbacks fail the test if they run. Both clear calls are made before the
    // checks, so the checks cover their joint result: no key, direction, step or saved speed is
    // left.
    void keyboardHoldAndFullscreenGuardHooks()
    {
        test::VirtualTime time;
        KeyboardHoldState hold;
        hold.pendingKey = Qt::Key_Right;
        hold.pendingDirection = KeyboardSeekHoldMode::Forward;
        hold.pendingStep = 5000ms;
        hold.holdDecisionTimer.start(320ms, [] { QFAIL("decision after clear"); });
        hold.heldKey = Qt::Key_Left;
        hold.holdMode = KeyboardSeekHoldMode::Backward;
        hold.savedSpeed = 1.5;
        hold.wasPlayingBeforeHold = true;
        hold.backwardRepeatTimer.start(500ms, [] { QFAIL("repeat after clear"); });
        QCOMPARE(hold.keyboardHoldMode(), std::optional(KeyboardSeekHoldMode::Backward));
        hold.clearPendingKeyboardSeek();
        hold.clearKeyboardHoldState();
        QVERIFY(!hold.pendingKey && !hold.pendingDirection && !hold.pendingStep);
        QVERIFY(!hold.heldKey && !hold.keyboardHoldMode() && !hold.savedSpeed);
        QVERIFY(!hold.wasPlayingBeforeHold);

        FullscreenGuard guard;
        guard.guardRecoveries = 2;
        guard.guardTimer.start(260ms, [] { QFAIL("guard after cancel"); });
        guard.cancelFullscreenGuard();
        QCOMPARE(guard.guardRecoveries, 0);
        // One second is past all three delays of 320, 500 and 260 ms. Without this step the
        // callbacks would have no chance to run and the test would prove nothing about cancelling.
        time.advance(1s);
    }
};

QTEST_GUILESS_MAIN(TestPlayerUiTiming)
#include "tst_player_ui_timing.moc"
