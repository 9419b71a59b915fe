#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace tavik {
namespace platform {
class TrayHost;
}

// The one way the program ends.
class AppExit {
public:
    static AppExit &instance();

    // A drain waits, at most the given time, for pending writes; returns
    // whether it finished.
    using Drain = std::function<bool(std::chrono::milliseconds)>;
    void addDrain(Drain drain);
    // A quick step that must not be skipped (deleting a partial file): runs
    // before the drains, whatever time they take.
    void addCleanup(std::function<void()> cleanup);

    void setTray(std::shared_ptr<platform::TrayHost> tray);
    void setProcessExit(std::function<void(int)> exitFn);

    bool exitStarted() const { return m_exitStarted; }
    // Whether the tray icon was set up (a hidden window can be shown again).
    bool hasTray() const { return m_tray != nullptr; }
    void exitApplication();

    // Tests start from a fresh process state.
    void resetForTest();

private:
    bool m_exitStarted = false;
    std::shared_ptr<platform::TrayHost> m_tray;
    std::function<void(int)> m_exit;
    std::vector<Drain> m_drains;
    std::vector<std::function<void()>> m_cleanups;
};

inline void exitApplication() { AppExit::instance().exitApplication(); }

} // namespace tavik
