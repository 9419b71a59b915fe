#pragma once

#include <QPointer>
#include <QQuickItem>
#include <qcoro/qcorotask.h>

#include <functional>

namespace tavik {

// What the header's settings menu opens, and the silent update check behind
// its red dot. The dialogs and the updater live above the shell and register
// here at start; until one has, its entry only notes the request in the
// diagnostics and the check finds no update. Main thread only.

// "设置": the settings dialog near `context`, showing `headerOpacity`; its
// opacity slider reports each change through `onHeaderOpacityChanged`.
using SettingsDialogOpener =
    std::function<void(QQuickItem *context, double headerOpacity, std::function<void(double)> onHeaderOpacityChanged)>;
// "检查更新": runs a check and shows the update dialog near `context`.
using UpdateDialogOpener = std::function<void(QQuickItem *context)>;
// True when a newer version is out; false, never a throw, on any failure.
using SilentUpdateCheck = std::function<QCoro::Task<bool>()>;

void setSettingsDialogOpener(SettingsDialogOpener opener);
void setUpdateDialogOpener(UpdateDialogOpener opener);
void setSilentUpdateCheck(SilentUpdateCheck check);

// False when no opener is registered: the shell then shows its own dialog.
bool showSettingsDialog(QQuickItem *context, double headerOpacity, std::function<void(double)> onHeaderOpacityChanged);
void showUpdateDialog(QQuickItem *context);
// False when no check is registered or the check fails.
QCoro::Task<bool> runSilentUpdateCheck();

} // namespace tavik
