/*
 * Ends the process in a fixed order: tray icon, cleanups, drains, then the exit call. Other parts
 * register their steps beforehand, as SettingsStore does in its constructor. An exception from one
 * step is dropped so that the later steps still run.
 */
#include "startup/AppExit.h"

#include "platform/TrayHost.h"

#include "platform/Process.h"

#include <QElapsedTimer>

namespace tavik {

namespace {
constexpr std::chrono::milliseconds kDrainBudget{1000};
} // namespace

AppExit &AppExit::instance()
{
    static AppExit exit;
    return exit;
}

void AppExit::addDrain(Drain drain) { m_drains.push_back(std::move(drain)); }
void AppExit::addCleanup(std::function<void()> cleanup) { m_cleanups.push_back(std::move(cleanup)); }
void AppExit::setTray(std::shared_ptr<platform::TrayHost> tray) { m_tray = std::move(tray); }
void AppExit::setProcessExit(std::function<void(int)> exitFn) { m_exit = std::move(exitFn); }

void AppExit::exitApplication()
{
    // A second call, or one made from inside a cleanup or drain, returns here and repeats nothing.
    if (m_exitStarted)
        return;
    m_exitStarted = true;
    if (m_tray) {
        try {
            m_tray->removeListener();
        } catch (...) {
        }
        try {
            m_tray->destroy();
        } catch (...) {
        }
    }
    for (const auto &cleanup : m_cleanups) {
        try {
            cleanup();
        } catch (...) {
        }
    }
    // Pending log and settings writes get one second in all.
    QElapsedTimer elapsed;
    elapsed.start();
    for (const Drain &drain : m_drains) {
        // The drains share one budget in order of registration: if the first takes 700 ms, the
        // second gets about 300. Once nothing is left, the rest are skipped.
        const auto left = kDrainBudget - std::chrono::milliseconds(elapsed.elapsed());
        if (left <= std::chrono::milliseconds::zero())
            break;
        try {
            drain(left);
        } catch (...) {
        }
    }
    if (m_exit)
        m_exit(0);
    else
        platform::exitProcess(0);
}

void AppExit::resetForTest()
{
    m_exitStarted = false;
    m_tray.reset();
    m_exit = nullptr;
    m_drains.clear();
    m_cleanups.clear();
}

} // namespace tavik
