#pragma once

#include <QStringList>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QQuickWindow;

namespace tavik {
namespace platform {
class WindowHost;
class TrayHost;
} // namespace platform
class TrayListener;

// What the start-up drives; main wires the real ones, tests their fakes.
struct StartupEnvironment {
    QStringList args;
    // Creates the application object (the toolkit); runs after the start
    // line and the crash log's rotation, before anything that needs it.
    std::function<void()> initToolkit;
    std::shared_ptr<platform::WindowHost> window;
    std::shared_ptr<platform::TrayHost> tray;
    // Starts the service bridge's worker pool; failures are swallowed.
    std::function<QCoro::Task<>()> warmUpBridge;
    // Puts the root view into the window; throws when it cannot.
    std::function<void(QQuickWindow *)> runRootView;
    // Ends the process after a failed start-up (non-zero status).
    std::function<void(int)> failStartup;
};

// The start-up sequence, in order, every step logged as a "BOOT" line.
// Failures escape to the caller, which reports them as the zone's errors.
void runStartup(StartupEnvironment &env);

// The tray set-up; a failure is logged and start-up goes on.
void initTray(StartupEnvironment &env);

// The path of the tray icon beside the executable.
QString trayIconPath();

// The tray listener of the run, once initTray has registered it.
TrayListener *trayListener();

} // namespace tavik
