/*
 * Ties the shell's controller to the window, the session, the stored header opacity and some
 * delayed jobs. classBegin() runs setUp(), which creates the controller before the session
 * connection, the loads and the timers that need it; tearDown() ends all this for good. View calls
 * are forwarded to the controller, while async results and timer callbacks first check that the
 * shell still exists. Services may be unset, and the step that needs one is then left out.
 */
#include "MainShellState.h"

#include "views/RootNavigator.h"
#include "log/AppLog.h"
#include "log/CrashLog.h"
#include "platform/WindowHost.h"
#include "startup/AppExit.h"
#include "startup/ErrorHooks.h"

#include <QPointer>
#include <cmath>

namespace tavik {

namespace {
// A fired one-shot timer stays in its slot, inactive, until replaced: it is
// not destroyed from inside its own callback.
bool isActive(const std::unique_ptr<TimerHandle> &timer) { return timer && timer->isActive(); }
} // namespace

double readOpacityFraction(const QVariant &value)
{
    bool ok = false;
    double number = 0.0;
    switch (value.typeId()) {
    case QMetaType::QString:
        number = value.toString().trimmed().toDouble(&ok);
        break;
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        number = value.toDouble(&ok);
        break;
    default:
        break;
    }
    // Must come before the clamp, which would pass NaN through. Infinity also ends as 0 here, not
    // as 1.
    if (!ok || !std::isfinite(number))
        return 0.0;
    return std::clamp(number, 0.0, 1.0);
}

MainShellState::MainShellState(QObject *parent) : MainShellState(ShellServices::current(), parent) {}

MainShellState::MainShellState(ShellServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
}

MainShellState::~MainShellState()
{
    if (m_mounted)
        tearDown();
}

void MainShellState::classBegin()
{
    // The views bind to the controller: it exists before their bindings run.
    setUp();
}

void MainShellState::setUp()
{
    // Mounting is one-way: a second call is ignored, and so is one after tearDown().
    if (m_mounted || m_tornDown)
        return;
    m_mounted = true;
    if (m_services.window) {
        m_windowConnection = connect(m_services.window, &platform::WindowHost::closeRequested, this,
                                     &MainShellState::onShellWindowClose);
    }
    writeAppLog(QStringLiteral("HOME initState.start"));
    // Created before the session signal is connected and the opacity load starts, because both use
    // it without a null test while mounted. The parent owns it.
    m_controller = new ShellController(ShellState(), this);
    emit controllerChanged();
    writeAppLog(QStringLiteral("HOME viewModel.ok"));

    if (m_services.sessions) {
        m_sessionConnection = connect(m_services.sessions.get(), &SessionSource::sessionChanged, this,
                                      &MainShellState::onShellSessionChanged);
    }
    // The process may end without tearing the shell down (tray exit): a
    // pending opacity save is written then too.
    QPointer<MainShellState> self(this);
    // Nothing here takes the drain back, so it may run after the shell is gone and has to test
    // self.
    AppExit::instance().addDrain([self](std::chrono::milliseconds) {
        if (self)
            self->flushPendingOpacitySave();
        return true;
    });
    startDetached(loadShellHeaderOpacity());
    if (m_services.refreshUserOnStart)
        startDetached(m_services.refreshUserOnStart(*this));
    m_announcementTimer = Scheduler::instance().schedule(kAnnouncementDelay, [self] {
        if (!self)
            return;
        // The timer may fire on a shell that still exists but is no longer mounted; announcements
        // are not started then.
        if (self->m_mounted && self->m_services.loadAnnouncementsOnStart)
            startDetached(self->m_services.loadAnnouncementsOnStart(*self));
    });
    writeAppLog(QStringLiteral("HOME initState.ok"));
}

void MainShellState::tearDown()
{
    if (!m_mounted)
        return;
    // Cleared first, so a load or callback that finishes later sees an unmounted shell and leaves
    // it alone.
    m_mounted = false;
    m_tornDown = true;
    disconnect(m_windowConnection);
    disconnect(m_sessionConnection);
    m_userRefreshRetryTimer.reset();
    m_announcementTimer.reset();
    // The pending save is dropped because the current opacity is written directly below. With the
    // timer gone, a later exit drain finds nothing to flush.
    m_opacitySaveTimer.reset();
    // Reads the controller's state, so it has to stay ahead of dispose().
    saveOpacityNow(m_controller->state().headerOpacity());
    m_controller->dispose();
}

QCoro::Task<> MainShellState::loadShellHeaderOpacity()
{
    QPointer<MainShellState> self(this);
    writeAppLog(QStringLiteral("HOME headerOpacity.load.start"));
    try {
        if (!m_services.loadHeaderOpacity)
            co_return;
        auto loadHeaderOpacityTask = m_services.loadHeaderOpacity();
        const double value = co_await loadHeaderOpacityTask;
        // Resuming may find the object destroyed, so self is tested before any member is touched.
        // An unmounted shell ignores the value too.
        if (!self || !self->m_mounted)
            co_return;
        m_controller->applyHeaderOpacity(value);
        writeAppLog(QStringLiteral("HOME headerOpacity.load.ok"));
    } catch (...) {
        // Uses no members, since a failed load can also resume after the shell is gone. The
        // controller keeps the opacity it has.
        writeCrashLog(QStringLiteral("HOME_HEADER_OPACITY_ERROR"), errorText(std::current_exception()),
                      captureStackText());
    }
}

void MainShellState::onShellSessionChanged()
{
    // Takes the source's current session, so the handler applies the latest one whatever the
    // signal announced.
    if (m_mounted && m_services.sessions)
        m_controller->applySessionToShell(m_services.sessions->current());
}

void MainShellState::onShellWindowClose()
{
    if (!m_mounted || !m_services.runCloseFlow)
        return;
    // The close flow needs an item to place its dialog near; without a current one the request is
    // dropped.
    if (QQuickItem *context = RootNavigator::instance()->currentContext())
        m_services.runCloseFlow(context);
}

// Like the other plain forwarders below, this ignores calls made before setUp() has created the
// controller.
void MainShellState::openShellPage(const QString &name)
{
    if (m_controller)
        m_controller->openPage(name);
}

// Shows the new opacity at once but delays the save, so dragging a slider does not write the
// setting at every step.
void MainShellState::setHeaderOpacity(const QVariant &value)
{
    if (!m_mounted)
        return;
    const double fraction = readOpacityFraction(value);
    m_controller->applyHeaderOpacity(fraction);
    QPointer<MainShellState> self(this);
    // Replacing the slot releases the previous timer. With that handle's callback cancelled,
    // values 0.4, 0.5 and 0.6 set in quick succession lead to a single save of 0.6.
    m_opacitySaveTimer = Scheduler::instance().schedule(kOpacitySaveDelay, [self, fraction] {
        if (!self)
            return;
        self->saveOpacityNow(fraction);
    });
}

void MainShellState::flushPendingOpacitySave()
{
    // A timer that has fired is inactive, so a value already handed to the save is not written
    // again.
    if (!isActive(m_opacitySaveTimer) || !m_controller)
        return;
    // Stops the timer before saving, or its callback would save a second time.
    m_opacitySaveTimer.reset();
    saveOpacityNow(m_controller->state().headerOpacity());
}

void MainShellState::saveOpacityNow(double value)
{
    if (m_services.saveHeaderOpacity)
        startDetached(m_services.saveHeaderOpacity(value));
}

void MainShellState::leaveSearch()
{
    if (m_controller)
        m_controller->leaveSearch();
}

void MainShellState::goHome()
{
    if (m_controller)
        m_controller->goHome();
}

void MainShellState::openFilterPage(const FilterQuery &query)
{
    if (m_controller)
        m_controller->openFilterPage(query);
}

void MainShellState::submitSearch(const QString &text)
{
    if (m_controller)
        m_controller->submitSearch(text);
}

void MainShellState::clearSearch()
{
    if (m_controller)
        m_controller->clearSearch();
}

void MainShellState::setSearchText(const QString &text)
{
    if (m_controller)
        m_controller->setSearchText(text);
}

void MainShellState::selectChannel(const QString &name, const QVariant &channelId)
{
    if (m_controller)
        m_controller->selectChannel(name, channelId);
}

void MainShellState::refreshShell()
{
    if (m_controller)
        m_controller->refreshShell();
}

void MainShellState::applySessionToShell(SessionPtr session)
{
    if (m_controller)
        m_controller->applySessionToShell(std::move(session));
}

bool MainShellState::hasPendingOpacitySave() const { return isActive(m_opacitySaveTimer); }
bool MainShellState::hasPendingAnnouncementTimer() const { return isActive(m_announcementTimer); }

// Grants one retry per shell and tells the caller whether it got it: the first call while mounted
// returns true, a second returns false.
bool MainShellState::scheduleUserRefreshRetry(std::function<void()> retry)
{
    if (m_userRefreshRetryScheduled || !m_mounted)
        return false;
    // Firing does not clear this flag, so a retry that fails again cannot schedule another and
    // loop.
    m_userRefreshRetryScheduled = true;
    QPointer<MainShellState> self(this);
    m_userRefreshRetryTimer = Scheduler::instance().schedule(kUserRefreshRetryDelay, [self, retry] {
        if (!self)
            return;
        // An empty retry still uses up the single slot but does nothing when the timer fires.
        if (self->m_mounted && retry)
            retry();
    });
    return true;
}

} // namespace tavik
