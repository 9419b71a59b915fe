// Fullscreen against a scripted window manager and native channel: call
// order, log lines and toasts, a host without the channel, and a call that
// never answers.
#include "SessionTestSupport.h"

#include "AwaitTask.h"
#include "FakeWindowHost.h"
#include "platform/NativeFullscreenChannel.h"
#include "playback/session/FullscreenControl.h"
#include "playback/session/PlayerKeyMap.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// The session's own fullscreen control, with the fake window manager and
// the scripted channel (or none).
struct Fullscreen {
    SessionFixture f;
    FakeWindowHost window;
    std::shared_ptr<ScriptedChannel> channel = std::make_shared<ScriptedChannel>();
    FullscreenControl *control = nullptr;

    explicit Fullscreen(bool withChannel = true, bool withWindow = true)
    {
        f.window = withWindow ? &window : nullptr;
        if (withChannel)
            f.fullscreenChannel = channel;
        control = f.start(episode("第1集")).fullscreen();
    }
    // Runs `task` to its end, moving virtual time on meanwhile.
    void run(QCoro::Task<void> task)
    {
        bool done = false;
        auto wrapped = [](QCoro::Task<void> t, bool &flag) -> QCoro::Task<void> {
            co_await t;
            flag = true;
        }(std::move(task), done);
        startIgnoringFailure(std::move(wrapped));
        for (int i = 0; i < 200 && !done; ++i) {
            f.time.advance(10ms);
            QCoreApplication::processEvents();
        }
        QVERIFY(done);
    }
    void advance(std::chrono::milliseconds span)
    {
        for (auto left = span; left > 0ms; left -= 10ms) {
            f.time.advance(10ms);
            QCoreApplication::processEvents();
        }
    }
    bool key(int code, PlayerKeyEvent::Kind kind = PlayerKeyEvent::Kind::Down)
    {
        return f.state().handlePlayerKey({code, kind, 0, false});
    }
    QString toast() { return f.state().notifiers()->toast().message; }
    bool published() { return f.state().notifiers()->uiState().fullscreen; }
    // What the page's layout was told, in order.
    QStringList panel() { return f.events->filter(QStringLiteral("hook setPanelFullscreen")); }
};

void playing(Fullscreen &s)
{
    awaitTask(s.f.player().play());
    s.f.player().emitProperty("core-idle", false);
    s.f.player().emitProperty("paused-for-cache", false);
    s.f.player().emitProperty("pause", false);
    s.f.player().emitProperty("duration", 1200.0);
    s.f.player().emitProperty("time-pos", 100.0);
}

} // namespace

class TestFullscreenControl : public QObject {
    Q_OBJECT
private slots:
    void enterWhereTheWindowManagerCovers()
    {
        Fullscreen s;
        s.channel->covers = {true};
        s.run(s.control->setFullscreen(true));
        QVERIFY(s.window.isFullScreen());
        QCOMPARE(s.channel->calls, QStringList{"isCoveringMonitor"});
        QVERIFY(s.f.logLines().contains("FULLSCREEN_SET requested=true reported=true covers=true fallback=false"));
        QCOMPARE(s.toast(), QStringLiteral("已进入全屏"));
        QVERIFY(s.published());
        QCOMPARE(s.panel().first(), QStringLiteral("hook setPanelFullscreen true"));
        // The guard checks 260 ms later.
        s.f.time.advance(260ms);
        QVERIFY(s.f.waitForLog("FULLSCREEN_GUARD_OK reported=true covers=true"));
    }

    void enterFallsBackToTheNativeCall()
    {
        Fullscreen s;
        s.channel->covers = {false, true};
        s.run(s.control->setFullscreen(true));
        QCOMPARE(s.channel->calls, (QStringList{"isCoveringMonitor", "enterNativeFullscreen", "isCoveringMonitor"}));
        QVERIFY(s.f.logLines().contains("FULLSCREEN_SET requested=true reported=true covers=true fallback=true"));
    }

    // Escape while windowed still runs the leave sequence.
    void leaveAlwaysCallsTheNativeExit()
    {
        Fullscreen s;
        s.channel->covers = {false};
        s.run(s.control->setFullscreen(false));
        QCOMPARE(s.channel->calls, (QStringList{"exitNativeFullscreen", "isCoveringMonitor"}));
        QCOMPARE(s.toast(), QStringLiteral("已退出全屏"));
        QVERIFY(!s.published());
    }

    // F11 with the window already covering its monitor leaves fullscreen.
    void toggleCountsCoverageAsFullscreen()
    {
        Fullscreen s;
        s.channel->covers = {true, false};
        s.run(s.control->toggleFullscreen());
        QVERIFY(s.f.logLines().contains("FULLSCREEN_SET requested=false reported=false covers=false fallback=true"));
    }

    void secondRequestWhileBusyIsDropped()
    {
        Fullscreen s;
        s.channel->covers = {true};
        startIgnoringFailure(s.control->setFullscreen(true));
        QVERIFY(s.control->fullscreenBusy());
        s.run(s.control->setFullscreen(false));
        s.run(s.control->checkFullscreenGuard());
        s.f.time.advance(1s);
        QCOMPARE(s.f.logLinesStartingWith("FULLSCREEN_SET ").size(), 1);
        QVERIFY(s.control->fullscreenRequested());
    }

    // A host without the channel: the calls are logged and give false; the
    // guard recovers twice, then gives up while the player stays fullscreen.
    void missingChannel()
    {
        Fullscreen s(false);
        s.run(s.control->setFullscreen(true));
        QVERIFY(s.f.waitForLog("FULLSCREEN_NATIVE_MISSING isCoveringMonitor "));
        QVERIFY(s.f.waitForLog("FULLSCREEN_NATIVE_MISSING requested=true "));
        QVERIFY(s.f.logLines().contains("FULLSCREEN_SET requested=true reported=true covers=false fallback=false"));
        for (int i = 0; i < 40; ++i) {
            s.f.time.advance(100ms);
            QCoreApplication::processEvents();
        }
        QCOMPARE(s.f.logLinesStartingWith("FULLSCREEN_GUARD_RECOVER attempt=").size(), 2);
        QCOMPARE(s.f.logLinesStartingWith("FULLSCREEN_GUARD_GIVE_UP ").size(), 1);
        QVERIFY(s.f.logLines().contains("FULLSCREEN_GUARD_GIVE_UP reported=true covers=false attempts=2"));
        QVERIFY(s.published());
    }

    // A call that never answers holds the sequence 2 s, then counts as none.
    void callThatNeverAnswers()
    {
        Fullscreen s;
        s.channel->hang = QStringLiteral("isCoveringMonitor");
        startIgnoringFailure(s.control->setFullscreen(true));
        s.f.time.advance(180ms);
        QCoreApplication::processEvents();
        s.f.time.advance(1999ms);
        QVERIFY(s.f.logLinesStartingWith("FULLSCREEN_TIMEOUT ").isEmpty());
        s.f.time.advance(1ms);
        QVERIFY(s.f.waitForLog("FULLSCREEN_TIMEOUT native.isCoveringMonitor"));
        for (int i = 0; i < 50; ++i) {
            s.f.time.advance(100ms);
            QCoreApplication::processEvents();
        }
        QVERIFY(s.f.logLines().contains("FULLSCREEN_SET requested=true reported=true covers=false fallback=true"));
        // Two in the sequence, one more in the guard 260 ms after it.
        QCOMPARE(s.f.logLinesStartingWith("FULLSCREEN_TIMEOUT native.isCoveringMonitor").size(), 3);
        QVERIFY(s.f.logLines().contains(QStringLiteral("ui 已进入全屏")));
    }

    // The system took the window out of fullscreen: the player keeps its
    // layout and re-enters through the guard after 80 ms.
    void unexpectedLeaveReentersThroughTheGuard()
    {
        Fullscreen s;
        s.channel->covers = {true, true, false, true};
        s.run(s.control->setFullscreen(true));
        s.f.time.advance(300ms);
        QCoreApplication::processEvents();
        s.window.setFullScreen(false);
        s.control->onWindowLeaveFullScreen();
        QVERIFY(s.f.logLines().contains("FULLSCREEN_LEAVE_EVENT_UNEXPECTED requested=true"));
        QVERIFY(s.published());
        s.f.time.advance(80ms);
        QVERIFY(s.f.waitForLog("FULLSCREEN_GUARD_RECOVER attempt=1 reported=false covers=false"));
        s.f.time.advance(180ms);
        QVERIFY(s.f.waitForLog("FULLSCREEN_GUARD_RECOVERED"));
        QVERIFY(s.window.isFullScreen());
    }

    // The window manager re-enters on each recovery but never covers the
    // monitor: its enter events do not start the count afresh, so the guard
    // gives up after two recoveries.
    void guardLimitHoldsThroughEnterEvents()
    {
        Fullscreen s;
        QObject::connect(&s.window, &platform::WindowHost::fullScreenChanged, &s.window, [&s](bool on) {
            if (on)
                s.control->onWindowEnterFullScreen();
            else
                s.control->onWindowLeaveFullScreen();
        });
        s.channel->covers = {false};
        s.run(s.control->setFullscreen(true));
        // The system takes the window out.
        s.window.setFullScreen(false);
        QVERIFY(s.f.logLines().contains("FULLSCREEN_LEAVE_EVENT_UNEXPECTED requested=true"));
        s.advance(4s);
        QCOMPARE(s.f.logLinesStartingWith("FULLSCREEN_GUARD_RECOVER attempt="),
                 (QStringList{"FULLSCREEN_GUARD_RECOVER attempt=1 reported=false covers=false",
                              "FULLSCREEN_GUARD_RECOVER attempt=2 reported=true covers=false"}));
        QCOMPARE(s.f.logLinesStartingWith("FULLSCREEN_GUARD_GIVE_UP "),
                 QStringList{"FULLSCREEN_GUARD_GIVE_UP reported=true covers=false attempts=2"});
        QVERIFY(s.window.isFullScreen());
        QVERIFY(s.published());
    }

    // F11 and f toggle, Escape always leaves; repeats are taken but do nothing.
    void keysRunTheSequences()
    {
        Fullscreen s;
        s.channel->covers = {false, true};
        QVERIFY(s.key(Qt::Key_F11));
        s.advance(600ms);
        QVERIFY(s.f.logLines().contains("FULLSCREEN_SET requested=true reported=true covers=true fallback=false"));
        QVERIFY(s.f.waitForLog("FULLSCREEN_GUARD_OK reported=true covers=true"));
        QVERIFY(s.key(Qt::Key_F11, PlayerKeyEvent::Kind::Repeat));
        QCOMPARE(s.f.logLinesStartingWith("FULLSCREEN_SET ").size(), 1);

        s.channel->covers = {false};
        QVERIFY(s.key(Qt::Key_F));
        s.advance(400ms);
        QVERIFY(s.f.logLines().contains("FULLSCREEN_SET requested=false reported=false covers=false fallback=true"));
        QCOMPARE(s.toast(), QStringLiteral("已退出全屏"));
        QVERIFY(!s.window.isFullScreen());
        QCOMPARE(s.panel().last(), QStringLiteral("hook setPanelFullscreen false"));

        QVERIFY(s.key(Qt::Key_Escape));
        s.advance(400ms);
        QCOMPARE(s.f.logLinesStartingWith("FULLSCREEN_SET requested=false").size(), 2);
        QCOMPARE(s.channel->calls.filter("exitNativeFullscreen").size(), 2);
        // Each sequence hands the keyboard back to the shortcuts.
        QCOMPARE(s.f.events->filter("focusPlayerShortcutsAfterNextFrame").size(), 1 + 3);
    }

    // A native call the host does not implement gives no fallback.
    void nativeEnterMissing()
    {
        Fullscreen s;
        s.channel->missing = QStringLiteral("enterNativeFullscreen");
        s.run(s.control->setFullscreen(true));
        QVERIFY(s.f.logLines().contains("FULLSCREEN_NATIVE_MISSING requested=true not implemented"));
        QVERIFY(s.f.logLines().contains("FULLSCREEN_SET requested=true reported=true covers=false fallback=false"));
    }

    // Without a window manager the sequence fails; the layout stays as asked.
    void failingWindowManager()
    {
        Fullscreen s(true, false);
        s.run(s.control->setFullscreen(true));
        QVERIFY(s.f.logLines().contains("FULLSCREEN_SET_ERROR requested=true error=no window"));
        QVERIFY(s.f.logLines().contains("FULLSCREEN_SET_STACK at setFullscreen"));
        QCOMPARE(s.toast(), QStringLiteral("进入全屏失败：no window"));
        QVERIFY(s.published());
        QVERIFY(!s.control->fullscreenBusy());
        QVERIFY(s.f.logLinesStartingWith("FULLSCREEN_SET ").isEmpty());
    }

    // The cursor rule goes through the channel; leaving the window ends a
    // keyboard hold and shows the cursor, coming back hides it again.
    void windowFocusAndBlur()
    {
        Fullscreen s;
        playing(s);
        PlayerViewState &state = s.f.state();
        QVERIFY(s.key(Qt::Key_Right));
        s.f.time.advance(320ms);
        QCoreApplication::processEvents();
        QCOMPARE(s.toast(), QStringLiteral("2x 快进中"));
        state.setPointerInPlayer(true);
        state.setControlsVisible(false);
        QCOMPARE(s.channel->calls.filter("setCursorVisible"), QStringList{"setCursorVisible false"});

        state.onWindowBlur();
        QCoreApplication::processEvents();
        QCOMPARE(s.f.player().callsStartingWith(QStringLiteral("set speed")).last(), QStringLiteral("set speed=1"));
        QCOMPARE(s.toast(), QString());
        QVERIFY(!state.viewer().keyboardHold.pendingKey);
        QCOMPARE(s.channel->calls.filter("setCursorVisible"),
                 (QStringList{"setCursorVisible false", "setCursorVisible true"}));

        state.onWindowFocus();
        QCOMPARE(s.channel->calls.filter("setCursorVisible").last(), QStringLiteral("setCursorVisible false"));
        // The tear-down shows it once more.
        state.disposePlayer();
        QCOMPARE(s.channel->calls.filter("setCursorVisible").last(), QStringLiteral("setCursorVisible true"));
    }

    void cursorCallsThatFail_data()
    {
        QTest::addColumn<bool>("withChannel");
        QTest::addColumn<QString>("hang");
        QTest::addColumn<QString>("line");
        QTest::newRow("no channel") << false << QString()
                                    << "CURSOR_NATIVE_MISSING visible=false no native fullscreen channel";
        QTest::newRow("no answer") << true << "setCursorVisible" << "FULLSCREEN_TIMEOUT native.cursor.hide";
    }
    void cursorCallsThatFail()
    {
        QFETCH(bool, withChannel);
        QFETCH(QString, hang);
        QFETCH(QString, line);
        Fullscreen s(withChannel);
        s.channel->hang = hang;
        playing(s);
        s.f.state().setPointerInPlayer(true);
        s.f.state().setControlsVisible(false);
        s.advance(2100ms);
        QVERIFY(s.f.waitForLog(line));
        // Only logged.
        QVERIFY(s.f.logLinesStartingWith("ui ").isEmpty());
    }

    // The tear-down cancels the guard armed by entering.
    void tearDownCancelsTheGuard()
    {
        Fullscreen s;
        s.channel->covers = {true};
        s.run(s.control->setFullscreen(true));
        s.f.state().disposePlayer();
        s.advance(1s);
        QVERIFY(s.f.logLinesStartingWith("FULLSCREEN_GUARD").isEmpty());
    }

    // The page closes with its player: a fullscreen window goes back to
    // windowed through the window manager and the channel; a windowed one
    // is left alone.
    void closingThePageLeavesFullscreen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("entered by the player") << "player" << true;
        QTest::newRow("by the window manager") << "window manager" << true;
        QTest::newRow("after leaving") << "left" << false;
        QTest::newRow("never entered") << "windowed" << false;
    }
    void closingThePageLeavesFullscreen()
    {
        QFETCH(QString, how);
        QFETCH(bool, leaves);
        Fullscreen s;
        s.channel->covers = {true, false};
        if (how == QLatin1String("player") || how == QLatin1String("left"))
            s.run(s.control->setFullscreen(true));
        if (how == QLatin1String("left"))
            s.run(s.control->setFullscreen(false));
        if (how == QLatin1String("window manager")) {
            s.window.setFullScreen(true);
            s.control->onWindowEnterFullScreen();
        }
        s.f.state().disposePlayer();
        s.channel->calls.clear();
        s.control->leaveFullscreenOnClose();
        QVERIFY(!s.window.isFullScreen());
        QCOMPARE(s.channel->calls, leaves ? QStringList{"exitNativeFullscreen"} : QStringList());
        QCOMPARE(s.f.logLinesStartingWith("FULLSCREEN_EXIT_ON_CLOSE").size(), leaves ? 1 : 0);
        // Nothing of the player runs on: no guard, no sequence.
        s.advance(1s);
        QVERIFY(s.f.logLinesStartingWith("FULLSCREEN_GUARD").isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFullscreenControl)
#include "tst_fullscreen_control.moc"
