/*
 * Keeps two replaceable callbacks in one process-wide slot, so the header can request the update
 * dialog or check without depending on their implementation. Unset callbacks are handled here,
 * which lets callers skip any test.
 */
#include "HeaderMenuHooks.h"

#include <QLoggingCategory>

namespace tavik {

namespace {
// The info threshold leaves debug output off by default but lets the notice about an unregistered
// dialog through.
Q_LOGGING_CATEGORY(lcHeaderMenu, "tavik.shell.header", QtInfoMsg)

struct HeaderMenuHooks {
    UpdateDialogOpener update;
    SilentUpdateCheck check;
};

HeaderMenuHooks &hooks()
{
    static HeaderMenuHooks instance;
    return instance;
}
} // namespace

void setUpdateDialogOpener(UpdateDialogOpener opener) { hooks().update = std::move(opener); }
void setSilentUpdateCheck(SilentUpdateCheck check) { hooks().check = std::move(check); }

void showUpdateDialog(QQuickItem *context)
{
    if (!hooks().update) {
        qCInfo(lcHeaderMenu) << "update dialog requested, but no update dialog is registered";
        return;
    }
    hooks().update(context);
}

QCoro::Task<bool> runSilentUpdateCheck()
{
    // Copied: a registration replaced while the check runs must not end it.
    const SilentUpdateCheck check = hooks().check;
    if (!check)
        co_return false;
    // Covers both a throw from the call that creates the task and one that surfaces while awaiting
    // it.
    try {
        auto checkTask = check();
        co_return co_await checkTask;
    } catch (...) {
        co_return false;
    }
}

} // namespace tavik
