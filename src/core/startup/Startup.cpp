/*
 * Brings the program up in a fixed order: logs, toolkit, error hooks, window, tray, frame timing,
 * root view. Each step relies on earlier ones, and runStartup alone sets the order. A window
 * failure ends the start, a tray failure is only logged, and the bridge warm-up runs detached
 * beside the rest. The tray's clicks reach a TrayListener kept in a static slot, whose exit action
 * is exitApplication.
 */
#include "startup/Startup.h"

#include "log/AppLog.h"
#include "log/CrashLog.h"
#include "log/FrameStats.h"
#include "log/FrameTimingSource.h"
#include "platform/Paths.h"
#include "platform/TrayHost.h"
#include "platform/WindowHost.h"
#include "startup/AppExit.h"
#include "startup/ErrorHooks.h"
#include "startup/TrayListener.h"

#include <QColor>
#include <QQuickWindow>
#include <stdexcept>

namespace tavik {

namespace {
const QString kWindowTitle = QStringLiteral("塔维克概念版");

std::unique_ptr<TrayListener> &listenerSlot()
{
    static std::unique_ptr<TrayListener> listener;
    return listener;
}

// Runs a task nobody awaits; what escapes it is the zone's failure.
QCoro::Task<> detached(std::function<QCoro::Task<>()> body, std::function<void()> onDone)
{
    // Both functions are parameters held by the coroutine's frame, so `body` outlives the
    // suspended task it made.
    try {
        auto bodyTask = body();
        co_await bodyTask;
    } catch (...) {
        reportZoneError(std::current_exception());
    }
    // Runs after a failure too, since the catch above does not return.
    if (onDone)
        onDone();
}

void showWindow(platform::WindowHost &window)
{
    writeAppLog(QStringLiteral("BOOT window.show.start"));
    try {
        window.show();
        window.focus();
        writeAppLog(QStringLiteral("BOOT window.show.ok"));
    } catch (...) {
        // Not thrown on: a window that fails to show or take focus does not end the start-up in
        // runStartup.
        reportZoneError(std::current_exception());
    }
}

void prepareWindow(platform::WindowHost &window)
{
    window.waitUntilReadyToShow();
    window.setTitleBarHidden();
    // Full screen, maximized and minimized states are left first, so that the size and position
    // below apply to a normal window.
    if (window.isFullScreen())
        window.setFullScreen(false);
    if (window.isMaximized())
        window.unmaximize();
    if (window.isMinimized())
        window.restore();
    window.setSize(QSize(1280, 760));
    window.center();
    window.setMinimumSize(QSize(960, 560));
    window.setBackgroundColor(QColor(33, 36, 38, 255));
    window.setTitle(kWindowTitle);
    showWindow(window);
}
} // namespace

QString trayIconPath()
{
    return platform::executableDir() + QStringLiteral("/data/app_assets/assets/app_icon.ico");
}

TrayListener *trayListener() { return listenerSlot().get(); }

void initTray(StartupEnvironment &env)
{
    try {
        // Thrown to reach the same log line as any other tray failure.
        if (!env.tray)
            throw std::runtime_error("no tray host");
        platform::TrayHost &tray = *env.tray;
        tray.setIcon(trayIconPath());
        tray.setToolTip(kWindowTitle);
        // The numbers follow the order of trayMenuItems(); TrayListener matches a click to its
        // item by that position.
        std::vector<int> numbers = tray.setContextMenu(trayMenuItems());
        listenerSlot() = std::make_unique<TrayListener>(*env.window, tray, [] { exitApplication(); });
        listenerSlot()->setItemNumbers(std::move(numbers));
        // Looks the listener up on each event and holds no pointer to it, so an empty slot just
        // ignores the event.
        tray.addListener([](const platform::TrayEvent &event) {
            if (TrayListener *listener = trayListener())
                listener->onEvent(event);
        });
        // Last on purpose: hasTray() turns true only when every step above worked.
        AppExit::instance().setTray(env.tray);
    } catch (...) {
        writeAppLog(QStringLiteral("TRAY init.error: ") + errorText(std::current_exception()));
    }
}

void runStartup(StartupEnvironment &env)
{
    writeStartLine(env.args);
    writeAppLog(QStringLiteral("BOOT zone.enter"));
    rotateCrashLog();
    if (env.initToolkit)
        env.initToolkit();
    // Comes after initToolkit, so the message handler it wraps is the one the toolkit's start left
    // in place.
    installErrorHooks();
    enableFrameStats();
    writeAppLog(QStringLiteral("BOOT widgets.ensureInitialized.ok"));

    if (env.warmUpBridge) {
        // Not awaited: start-up goes on while the warm-up is still running.
        detached(env.warmUpBridge, [] { writeAppLog(QStringLiteral("BOOT bridge.warmUp.ok")); });
    } else {
        writeAppLog(QStringLiteral("BOOT bridge.warmUp.ok"));
    }

    // Without a window and a tray the process would run on invisibly: a
    // failure of these steps is written and ends the process.
    try {
        writeAppLog(QStringLiteral("BOOT windowManager.ensureInitialized.start"));
        env.window->ensureInitialized();
        writeAppLog(QStringLiteral("BOOT windowManager.ensureInitialized.ok"));

        writeAppLog(QStringLiteral("BOOT window.readyToShow.start"));
        prepareWindow(*env.window);
        writeAppLog(QStringLiteral("BOOT window.readyToShow.ok"));

        env.window->setPreventClose(true);
    } catch (...) {
        reportZoneError(std::current_exception());
        if (env.failStartup)
            env.failStartup(1);
        // failStartup may be unset or may return, so the steps that need a window are cut off
        // here.
        return;
    }

    initTray(env);

    // The player's performance guard listens to the window's frames too.
    FrameTimingSource::instance().setWindow(env.window->quickWindow());
    // Null when no collector exists, so this must come after enableFrameStats.
    if (FrameStatsCollector *stats = frameStatsCollector())
        stats->attach(env.window->quickWindow());

    // Outside any try: what this throws leaves runStartup for its caller.
    if (env.runRootView)
        env.runRootView(env.window->quickWindow());
    writeAppLog(QStringLiteral("BOOT runApp.ok home=home"));
}

} // namespace tavik
