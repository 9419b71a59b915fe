/*
 * Builds the process-wide ShellServices on first use and runs tasks that have no waiter. The
 * stores and start-up work are wrapped in lambdas, so they are looked up when called, while the
 * session source is made at once.
 */
#include "ShellServices.h"

#include "AnnouncementStartup.h"
#include "CloseFlow.h"

#include "services/AuthService.h"
#include "settings/SettingsStore.h"
#include "startup/ErrorHooks.h"

namespace tavik {

namespace {
ShellServices makeDefaultServices()
{
    ShellServices services;
    services.sessions = std::make_shared<AuthSessionSource>(AuthService::instance());
    services.loadHeaderOpacity = [] { return SettingsStore::instance().loadHeaderOpacityChecked(); };
    services.saveHeaderOpacity = [](double value) { return SettingsStore::instance().saveHeaderOpacity(value); };
    services.loadAnnouncementsOnStart = [](MainShellState &shell) { return loadAnnouncementsOnStart(shell); };
    services.runCloseFlow = [](QQuickItem *context) { startDetached(runCloseFlow(context)); };
    return services;
}

// Takes the task by value so that it lives in the coroutine frame; a reference would dangle once
// startDetached has returned.
QCoro::Task<> guarded(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        reportZoneError(std::current_exception());
    }
}
} // namespace

ShellServices &ShellServices::current()
{
    static ShellServices services = makeDefaultServices();
    return services;
}

// The returned task is dropped at once: a QCoro coroutine starts eagerly and runs on without it.
void startDetached(QCoro::Task<> task) { guarded(std::move(task)); }

} // namespace tavik
