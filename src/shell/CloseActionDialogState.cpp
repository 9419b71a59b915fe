/*
 * Holds the dialog's choice between two actions and its remember flag, starting from the saved
 * action once that has loaded. Both the loaded value and the viewer's clicks pass through
 * select(), so the stored action is one of two known texts when result() packs it for the caller.
 */
#include "CloseActionDialogState.h"

#include "CloseFlow.h"
#include "ShellServices.h"

#include <QPointer>

namespace tavik {

namespace {
// A free function with a guarded pointer: the dialog may be closed and destroyed while the setting
// is still being read.
QCoro::Task<> preselectSaved(QPointer<CloseActionDialogState> self)
{
    auto loadCloseActionTask = CloseFlowServices::current().loadCloseAction();
    const CloseActionChoice saved = co_await loadCloseActionTask;
    if (self)
        self->select(saved.action);
}
} // namespace

CloseActionDialogState::CloseActionDialogState(QObject *parent) : QObject(parent) {}

void CloseActionDialogState::componentComplete()
{
    startDetached(preselectSaved(this));
}

void CloseActionDialogState::select(const QString &action)
{
    // Any text but "minimize" falls back to "exit", an empty one included. The comparison below
    // uses the normalised text, so an unknown value while "exit" is selected emits nothing.
    const QString chosen = action == QLatin1String("minimize") ? action : QStringLiteral("exit");
    if (chosen == m_action)
        return;
    m_action = chosen;
    emit actionChanged();
}

void CloseActionDialogState::toggleRemember()
{
    m_remember = !m_remember;
    emit rememberChanged();
}

QVariantMap CloseActionDialogState::result() const
{
    return {{QStringLiteral("action"), m_action}, {QStringLiteral("remember"), m_remember}};
}

} // namespace tavik
