#pragma once

#include "SessionSource.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QQuickItem;

namespace tavik {
namespace platform {
class WindowHost;
}

class MainShellState;

// What the main shell needs from the rest of the program. The process-wide
// wiring is made once at start (RootView); tests hand a shell their own.
struct ShellServices {
    // The signed-in viewer (the account facade's observable session).
    std::shared_ptr<SessionSource> sessions;
    // The stored header opacity (0..1) and its save.
    std::function<QCoro::Task<double>()> loadHeaderOpacity;
    std::function<QCoro::Task<>(double)> saveHeaderOpacity;
    // Start-up work of the main window; each may be empty.
    std::function<QCoro::Task<>(MainShellState &)> refreshUserOnStart;
    std::function<QCoro::Task<>(MainShellState &)> loadAnnouncementsOnStart;
    // Answers the window's close button, given the root navigator's context.
    std::function<void(QQuickItem *context)> runCloseFlow;
    // The window whose close requests the shell answers; may be null.
    QPointer<platform::WindowHost> window;

    // The wiring every shell of the run uses unless given its own.
    static ShellServices &current();
};

// Runs a task nobody waits for; what it throws goes to the crash log.
void startDetached(QCoro::Task<> task);

} // namespace tavik
