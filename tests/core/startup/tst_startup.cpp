/*
 * Runs start-up inside the test process against the fake window and tray, then checks the traces
 * it leaves: lines in app.log, entries in crash.log and the calls the fakes recorded. Tray events
 * are played through the listener that start-up registered, down to the exit of the process, which
 * is replaced by a counter. The exit object and the crash log state outlive a single test, so they
 * are reset before each one. A TempDataDir has to exist before runStartup, because the log lines
 * are read from it.
 */
#include "FakeHosts.h"
#include "TempDataDir.h"
#include "log/CrashLog.h"
#include "startup/AppExit.h"
#include "startup/Startup.h"
#include "startup/TrayListener.h"

#include <QtTest>

using namespace tavik;

namespace {
// Cuts the part up to the first "] " from each line. Lines of other kinds are kept too, which the
// tray failure test relies on.
QStringList bootLines(const test::TempDataDir &data)
{
    QStringList out;
    for (const QString &line : data.lines("app.log"))
        out << line.section("] ", 1);
    return out;
}
} // namespace

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so an exit
    // started in one run does not block the next.
    void init()
    {
        AppExit::instance().resetForTest();
        resetCrashLogStateForTest();
    }

    void normalStartOrderAndWindowOptions()
    {
        test::TempDataDir data;
        StartupEnvironment env;
        auto window = std::make_shared<test::FakeWindowHost>();
        auto tray = std::make_shared<test::FakeTrayHost>();
        env.window = window;
        env.tray = tray;
        bool rootRan = false;
        env.runRootView = [&](QQuickWindow *) { rootRan = true; };
        // The toolkit starts after the start line, so a start that cannot
        // bring it up still leaves that line behind.
        QStringList linesAtToolkit;
        // Read inside the hook, because after runStartup the log also holds the later lines.
        env.initToolkit = [&] { linesAtToolkit = bootLines(data); };
        runStartup(env);

        QCOMPARE(linesAtToolkit.size(), 2);
        QVERIFY(linesAtToolkit.value(0).startsWith("START exe="));
        QCOMPARE(linesAtToolkit.value(1), QStringLiteral("BOOT zone.enter"));
        QStringList lines = bootLines(data);
        QVERIFY(lines.value(0).startsWith("START exe="));
        // Neither line has a fixed position among the others, so both are left out of the order
        // check.
        lines.removeAll("BOOT bridge.warmUp.ok");
        lines.removeAll("BOOT window.show.ok");
        QCOMPARE(lines.mid(1), QStringList({"BOOT zone.enter", "BOOT widgets.ensureInitialized.ok",
                                            "BOOT windowManager.ensureInitialized.start",
                                            "BOOT windowManager.ensureInitialized.ok",
                                            "BOOT window.readyToShow.start", "BOOT window.show.start",
                                            "BOOT window.readyToShow.ok", "BOOT runApp.ok home=home"}));
        QVERIFY(rootRan);
        // Size, colour and title are set before "show", and closing is intercepted only once the
        // window is up.
        QCOMPARE(window->calls,
                 QStringList({"ensureInitialized", "waitUntilReadyToShow", "setTitleBarHidden",
                              "setSize 1280x760", "center", "setMinimumSize 960x560",
                              "setBackgroundColor #ff212426", "setTitle 塔维克概念版", "show", "focus",
                              "preventClose on"}));
        QCOMPARE(tray->calls, QStringList({"setIcon data/app_assets/assets/app_icon.ico",
                                           "setToolTip 塔维克概念版", "setContextMenu 3", "addListener"}));
    }

    // Pairs the step that throws with the last boot line expected. A ".start" line is written
    // before its step and ".ok" after it, so a throw in between leaves ".start" as the last one.
    void windowFailureEndsStartupWithCrashEntry_data()
    {
        QTest::addColumn<QString>("failOn");
        QTest::addColumn<QString>("lastBoot");
        QTest::newRow("window manager") << "ensureInitialized" << "BOOT windowManager.ensureInitialized.start";
        QTest::newRow("prepare") << "setTitleBarHidden" << "BOOT window.readyToShow.start";
        // This step follows show and focus, so readyToShow.ok is already written, but runApp.ok is
        // not.
        QTest::newRow("close switch") << "preventClose on" << "BOOT window.readyToShow.ok";
    }
    void windowFailureEndsStartupWithCrashEntry()
    {
        QFETCH(QString, failOn);
        QFETCH(QString, lastBoot);
        test::TempDataDir data;
        StartupEnvironment env;
        auto window = std::make_shared<test::FakeWindowHost>();
        window->failOn = failOn;
        auto tray = std::make_shared<test::FakeTrayHost>();
        env.window = window;
        env.tray = tray;
        // A value that differs from the expected 1, so a hook that was not called shows up.
        int exitCode = -1;
        bool rootRan = false;
        env.failStartup = [&](int code) { exitCode = code; };
        env.runRootView = [&](QQuickWindow *) { rootRan = true; };
        runStartup(env);

        QCOMPARE(exitCode, 1);
        QVERIFY(!rootRan);
        // The tray is set up after the window, so a window failure leaves it untouched.
        QVERIFY(tray->calls.isEmpty());
        QStringList lines = bootLines(data);
        // The warm-up may be logged after the failing step and would then hide the line looked
        // for.
        lines.removeAll("BOOT bridge.warmUp.ok");
        QCOMPARE(lines.last(), lastBoot);
        const QString crash = QString::fromUtf8(data.read("crash.log"));
        QVERIFY(crash.contains("] ZONE_ERROR\nwindow step failed: " + failOn));
    }

    void trayFailureIsLoggedAndStartupGoesOn()
    {
        test::TempDataDir data;
        StartupEnvironment env;
        env.window = std::make_shared<test::FakeWindowHost>();
        auto tray = std::make_shared<test::FakeTrayHost>();
        tray->fail = true;
        env.tray = tray;
        runStartup(env);
        const QStringList lines = bootLines(data);
        QVERIFY(lines.contains("TRAY init.error: no tray here"));
        QCOMPARE(lines.last(), QStringLiteral("BOOT runApp.ok home=home"));
        // The one call is the setIcon that threw; tooltip, menu and listener are skipped after it.
        QCOMPARE(tray->calls.size(), 1);
    }

    void trayMenuDispatch()
    {
        test::TempDataDir data;
        StartupEnvironment env;
        auto window = std::make_shared<test::FakeWindowHost>();
        auto tray = std::make_shared<test::FakeTrayHost>();
        env.window = window;
        env.tray = tray;
        int exits = 0;
        // QCOMPARE returns from this lambda only. A wrong code therefore also leaves `exits`
        // unraised.
        AppExit::instance().setProcessExit([&](int code) {
            QCOMPARE(code, 0);
            ++exits;
        });
        runStartup(env);
        QVERIFY(tray->listener);
        using Kind = platform::TrayEvent::Kind;

        // A left press restores a minimised window, shows and focuses it.
        window->calls.clear();
        // Sets the flag directly, which leaves no entry in `calls`.
        window->minimized = true;
        tray->listener({Kind::LeftDown, -1});
        QCOMPARE(window->calls, QStringList({"restore", "show", "focus"}));
        window->calls.clear();
        tray->listener({Kind::LeftUp, -1});
        tray->listener({Kind::RightUp, -1});
        tray->listener({Kind::MenuClick, 101}); // the separator
        tray->listener({Kind::MenuClick, 999}); // no such item
        QVERIFY(window->calls.isEmpty());
        tray->listener({Kind::RightDown, -1});
        QCOMPARE(tray->calls.last(), QStringLiteral("popUpContextMenu"));
        // No "restore" this time: the left press above already cleared the minimised flag.
        tray->listener({Kind::MenuClick, 100});
        QCOMPARE(window->calls, QStringList({"show", "focus"}));
        QCOMPARE(exits, 0);

        // "exit" ends the process once, however often it is asked for.
        tray->calls.clear();
        // A copy is needed because the exit calls removeListener, which empties tray->listener;
        // calling an empty std::function throws.
        auto listener = tray->listener;
        listener({Kind::MenuClick, 102});
        listener({Kind::MenuClick, 102});
        // The third request bypasses the tray, so the once-only rule has to hold in AppExit and
        // not just in the menu.
        AppExit::instance().exitApplication();
        QCOMPARE(exits, 1);
        QCOMPARE(tray->calls, QStringList({"removeListener", "destroy"}));
        QVERIFY(AppExit::instance().exitStarted());
    }

    void exitGivesPendingWritesOneSecond()
    {
        int exits = 0;
        AppExit::instance().setProcessExit([&](int) { ++exits; });
        // Starting at zero makes the lower bound below fail if the first drain is not run.
        std::chrono::milliseconds firstBudget{0}, secondBudget{0};
        AppExit::instance().addDrain([&](std::chrono::milliseconds left) {
            firstBudget = left;
            return true;
        });
        // The second is shared between the drains: this one gets what is left after the first, not
        // a fresh 1000 ms.
        AppExit::instance().addDrain([&](std::chrono::milliseconds left) {
            secondBudget = left;
            return true;
        });
        AppExit::instance().exitApplication();
        QCOMPARE(exits, 1);
        // The lower bound allows 100 ms to pass between the exit request and the first drain.
        QVERIFY(firstBudget > std::chrono::milliseconds(900) && firstBudget <= std::chrono::milliseconds(1000));
        QVERIFY(secondBudget <= firstBudget);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
