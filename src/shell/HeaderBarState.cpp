/*
 * Runs one delayed update check per set-up and opens the header's dialogs. setUp() starts the
 * timer, its callback starts the check, and the result reaches the views as updateAvailable if the
 * header is still mounted. tearDown() clears the mounted flag and cancels the timer, which covers
 * both a waiting check and one already running.
 */
#include "HeaderBarState.h"

#include "ShellDialogs.h"

#include "HeaderMenuHooks.h"
#include "MainShellState.h"
#include "ShellServices.h"
#include "services/LoginDialogHook.h"

namespace tavik {

HeaderBarState::HeaderBarState(QObject *parent) : QObject(parent) {}

HeaderBarState::~HeaderBarState() { tearDown(); }

void HeaderBarState::setShell(MainShellState *shell)
{
    if (m_shell == shell)
        return;
    m_shell = shell;
    emit shellChanged();
}

void HeaderBarState::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    m_view = view;
    emit viewChanged();
}

double HeaderBarState::searchBoxWidthFor(double available)
{
    const double width = std::min(available, kSearchBoxMaxWidth);
    // A width of 500 gives 360, 200 stays 200, 120 stays 120, and 119 gives 0 rather than a box
    // too narrow to use.
    return width < kSearchBoxMinWidth ? 0.0 : width;
}

void HeaderBarState::setUp()
{
    if (m_mounted)
        return;
    m_mounted = true;
    QPointer<HeaderBarState> self(this);
    m_updateCheckTimer.start(kUpdateCheckDelay, [self] {
        if (self && self->m_mounted)
            startDetached(self->checkForUpdateSilently());
    });
}

void HeaderBarState::tearDown()
{
    m_mounted = false;
    m_updateCheckTimer.cancel();
}

QCoro::Task<> HeaderBarState::checkForUpdateSilently()
{
    QPointer<HeaderBarState> self(this);
    auto runSilentUpdateCheckTask = runSilentUpdateCheck();
    const bool available = co_await runSilentUpdateCheckTask;
    // The header can be destroyed or torn down during the check. Members are therefore reached
    // through self, and a late result is dropped.
    if (self && self->m_mounted)
        self->setUpdateAvailable(available);
}

void HeaderBarState::setUpdateAvailable(bool available)
{
    if (m_updateAvailable == available)
        return;
    m_updateAvailable = available;
    emit updateAvailableChanged();
}

void HeaderBarState::openLoginDialog()
{
    // The callback holds the shell, not this header, so a sign-in still reaches the shell if the
    // header is gone by then.
    QPointer<MainShellState> shell = m_shell;
    showLoginDialog(m_view, [shell](SessionPtr session) {
        if (shell)
            shell->applySessionToShell(std::move(session));
    });
}

void HeaderBarState::openSettingsDialog()
{
    if (m_shell)
        showSettingsDialog(m_shell.data());
}

void HeaderBarState::openUpdateDialog() { showUpdateDialog(m_view); }

} // namespace tavik
