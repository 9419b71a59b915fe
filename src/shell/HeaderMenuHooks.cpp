#include "HeaderMenuHooks.h"

#include <QLoggingCategory>

namespace tavik {

namespace {
Q_LOGGING_CATEGORY(lcHeaderMenu, "tavik.shell.header", QtInfoMsg)

struct HeaderMenuHooks {
    SettingsDialogOpener settings;
    UpdateDialogOpener update;
    SilentUpdateCheck check;
};

HeaderMenuHooks &hooks()
{
    static HeaderMenuHooks instance;
    return instance;
}
} // namespace

void setSettingsDialogOpener(SettingsDialogOpener opener) { hooks().settings = std::move(opener); }
void setUpdateDialogOpener(UpdateDialogOpener opener) { hooks().update = std::move(opener); }
void setSilentUpdateCheck(SilentUpdateCheck check) { hooks().check = std::move(check); }

bool showSettingsDialog(QQuickItem *context, double headerOpacity, std::function<void(double)> onHeaderOpacityChanged)
{
    if (!hooks().settings)
        return false;
    hooks().settings(context, headerOpacity, std::move(onHeaderOpacityChanged));
    return true;
}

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
    try {
        auto checkTask = check();
        co_return co_await checkTask;
    } catch (...) {
        co_return false;
    }
}

} // namespace tavik
