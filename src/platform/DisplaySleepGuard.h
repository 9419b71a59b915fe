#pragma once

#include <memory>

namespace tavik::platform {

// The system's switch that keeps the display (and the machine) awake.
class DisplayWakeLock {
public:
    virtual ~DisplayWakeLock() = default;
    // Asks the system to keep the display on (true) or to let it sleep again
    // (false); false when the system refused or could not be asked.
    virtual bool request(bool keepAwake) = 0;
};

// The system's own switch. On Linux: the screensaver inhibition of the
// desktop session, over the session D-Bus.
std::unique_ptr<DisplayWakeLock> systemDisplayWakeLock();

// A player's display sleep guard: one flag, enabled, that changes only when
// the system agreed. An enabled guard lets the display sleep again when it is
// destroyed. Main thread only.
class DisplaySleepGuard {
public:
    // Null takes the system's switch.
    explicit DisplaySleepGuard(std::unique_ptr<DisplayWakeLock> lock = nullptr);
    ~DisplaySleepGuard();
    DisplaySleepGuard(const DisplaySleepGuard &) = delete;
    DisplaySleepGuard &operator=(const DisplaySleepGuard &) = delete;

    bool enabled() const { return m_enabled; }
    // True when the guard already was as wanted or the system agreed; on a
    // refusal the flag stays as it was.
    bool set(bool wanted);

private:
    std::unique_ptr<DisplayWakeLock> m_lock;
    bool m_enabled = false;
};

} // namespace tavik::platform
