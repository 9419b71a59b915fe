// Fullscreen against a scripted window manager and native channel: call
// order, log lines and toasts, a host without the channel, and a call that
// never answers.
#include "SessionTestSupport.h"

#include "AwaitTask.h"
#include "FakeWindowHost.h"
#include "platform/NativeFullscreenChannel.h"
#include "playback/session/FullscreenControl.h"

#include <QtTest>

using namespace tavik;
using namespace tavik::test;
using namespace std::chrono_literals;

namespace {

// Answers "isCoveringMonitor" from `covers` (one answer per call, the last
// one repeated), records every method, and never answers `hang`.
class ScriptedChannel final : public platform::NativeFullscreenChannel {
public:
    QList<bool> covers{false};
    QString hang;
    QStringList calls;
    void invokeMethod(const QString &method, const QVariant &argument, Reply reply) override
    {
        calls << method + (method == QLatin1String("setCursorVisible") ? u' ' + argument.toString() : QString());
        if (method == hang)
            return;
        if (method == QLatin1String("isCoveringMonitor")) {
            const bool answer = covers.size() > 1 ? covers.takeFirst() : covers.first();
            reply({platform::ChannelReply::Outcome::Value, answer, {}});
            return;
        }
        reply({});
    }
};

struct Fullscreen {
    SessionFixture f;
    FakeWindowHost window;
    ScriptedChannel channel;
    QList<bool> panel;
    std::unique_ptr<FullscreenControl> control;

    explicit Fullscreen(bool withChannel = true)
    {
        PlayerViewState &state = f.start(episode("第1集"));
        control = std::make_unique<FullscreenControl>(
            state.sharedContext(), state.viewer(),
            FullscreenHost{&window, withChannel ? &channel : nullptr, [this](bool on) { panel << on; }, {}});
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
    QString toast() { return f.state().notifiers()->toast().message; }
    bool published() { return f.state().notifiers()->uiState().fullscreen; }
};

} // namespace

class TestFullscreenControl : public QObject {
    Q_OBJECT
private slots:
    void enterWhereTheWindowManagerCovers()
    {
        Fullscreen s;
        s.channel.covers = {true};
        s.run(s.control->setFullscreen(true));
        QVERIFY(s.window.isFullScreen());
        QCOMPARE(s.channel.calls, QStringList{"isCoveringMonitor"});
        QVERIFY(s.f.logLines().contains("FULLSCREEN_SET requested=true reported=true covers=true fallback=false"));
        QCOMPARE(s.toast(), QStringLiteral("已进入全屏"));
        QVERIFY(s.published());
        QCOMPARE(s.panel.first(), true);
        // The guard checks 260 ms later.
        s.f.time.advance(260ms);
        QVERIFY(s.f.waitForLog("FULLSCREEN_GUARD_OK reported=true covers=true"));
    }

    void enterFallsBackToTheNativeCall()
    {
        Fullscreen s;
        s.channel.covers = {false, true};
        s.run(s.control->setFullscreen(true));
        QCOMPARE(s.channel.calls, (QStringList{"isCoveringMonitor", "enterNativeFullscreen", "isCoveringMonitor"}));
        QVERIFY(s.f.logLines().contains("FULLSCREEN_SET requested=true reported=true covers=true fallback=true"));
    }

    // Escape while windowed still runs the leave sequence.
    void leaveAlwaysCallsTheNativeExit()
    {
        Fullscreen s;
        s.channel.covers = {false};
        s.run(s.control->setFullscreen(false));
        QCOMPARE(s.channel.calls, (QStringList{"exitNativeFullscreen", "isCoveringMonitor"}));
        QCOMPARE(s.toast(), QStringLiteral("已退出全屏"));
        QVERIFY(!s.published());
    }

    // F11 with the window already covering its monitor leaves fullscreen.
    void toggleCountsCoverageAsFullscreen()
    {
        Fullscreen s;
        s.channel.covers = {true, false};
        s.run(s.control->toggleFullscreen());
        QVERIFY(s.f.logLines().contains("FULLSCREEN_SET requested=false reported=false covers=false fallback=true"));
    }

    void secondRequestWhileBusyIsDropped()
    {
        Fullscreen s;
        s.channel.covers = {true};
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
        s.channel.hang = QStringLiteral("isCoveringMonitor");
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
        s.channel.covers = {true, true, false, true};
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
};

QTEST_GUILESS_MAIN(TestFullscreenControl)
#include "tst_fullscreen_control.moc"
