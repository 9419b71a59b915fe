#pragma once

#include "settings/SettingsStore.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QQuickItem;

namespace tavik {

// What the close-action dialog answers; none when it was cancelled.
struct CloseActionResult {
    QString action; // "minimize" or "exit"
    bool remember = false;

    bool operator==(const CloseActionResult &) const = default;
};

// What the close flow needs from the rest of the program; tests hand in
// their own.
struct CloseFlowServices {
    std::function<bool()> isExiting;
    std::function<QCoro::Task<CloseActionChoice>()> loadCloseAction;
    std::function<QCoro::Task<>(QString action)> saveCloseAction;
    // Shows the close-action dialog over `context` and completes with its answer.
    std::function<QCoro::Task<std::optional<CloseActionResult>>(QQuickItem *context)> askCloseAction;
    std::function<void()> hideWindow;
    std::function<void()> exitApplication;

    // The process's wiring: the settings store, the root navigator, the
    // window and the program's exit.
    static CloseFlowServices &current();
};

// What a close request does: the remembered action at once, else the
// viewer's answer in the close-action dialog. Completes when the action has
// been carried out, or at once when there is nothing to do.
QCoro::Task<> runCloseFlow(QQuickItem *context, CloseFlowServices services = CloseFlowServices::current());

// Hides the window to the tray; without a tray it is minimised instead, since
// a hidden window could then never be brought back.
void hideWindowToTray();

} // namespace tavik
