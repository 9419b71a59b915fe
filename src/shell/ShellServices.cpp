#include "ShellServices.h"

#include "services/AuthService.h"
#include "settings/SettingsStore.h"
#include "startup/AppExit.h"
#include "startup/ErrorHooks.h"

namespace tavik {

namespace {
ShellServices makeDefaultServices()
{
    ShellServices services;
    services.sessions = std::make_shared<AuthSessionSource>(AuthService::instance());
    services.loadHeaderOpacity = [] { return SettingsStore::instance().loadHeaderOpacityChecked(); };
    services.saveHeaderOpacity = [](double value) { return SettingsStore::instance().saveHeaderOpacity(value); };
    // Until the close-action dialog exists the close button leaves the program.
    services.runCloseFlow = [](QQuickItem *) { exitApplication(); };
    return services;
}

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

void startDetached(QCoro::Task<> task) { guarded(std::move(task)); }

} // namespace tavik
