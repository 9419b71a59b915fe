#pragma once

#include <QPointer>
#include <QQuickItem>
#include <qcoro/qcorotask.h>

#include <functional>

namespace tavik {

// What the header's settings menu opens from above the shell: the update
// dialog and the silent update check behind its red dot. The updater lives
// above the shell and registers here at start; until it has, the entry only
// notes the request in the diagnostics and the check finds no update. ("设置"
// opens the shell's own settings dialog.) Main thread only.

// "检查更新": runs a check and shows the update dialog near `context`.
using UpdateDialogOpener = std::function<void(QQuickItem *context)>;
// True when a newer version is out; false, never a throw, on any failure.
using SilentUpdateCheck = std::function<QCoro::Task<bool>()>;

void setUpdateDialogOpener(UpdateDialogOpener opener);
void setSilentUpdateCheck(SilentUpdateCheck check);

void showUpdateDialog(QQuickItem *context);
// False when no check is registered or the check fails.
QCoro::Task<bool> runSilentUpdateCheck();

} // namespace tavik
