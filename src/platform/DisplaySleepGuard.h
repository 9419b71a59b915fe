#pragma once

#include <deque>
#include <functional>
#include <memory>

namespace tavik::platform {

// The system's switch that keeps the display (and the machine) awake.
class DisplayWakeLock {
public:
    // The outcome of one request: false when the system refused or could not
    // be asked.
    using Done = std::function<void(bool ok)>;

    virtual ~DisplayWakeLock() = default;
    // Asks the system to keep the display on (true) or to let it sleep again
    // (false) without waiting for it; `done` gets the outcome, at once or
    // later from the event loop, in the order the requests were made. A lock
    // calls no `done` once it is destroyed, and lets the display sleep again
    // when it goes while it keeps it (or is still asking to keep it) awake.
    virtual void request(bool keepAwake, Done done) = 0;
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

    // What the system agreed to last.
    bool enabled() const { return m_enabled; }
    // Where the guard is heading: the last request still unanswered, else enabled.
    bool wanted() const { return m_asked.empty() ? m_enabled : m_asked.back(); }
    // Asks the system for `wanted` unless the guard already heads there (then
    // `done` gets true at once). On a refusal the flag stays as it was.
    void set(bool wanted, DisplayWakeLock::Done done = {});

private:
    std::unique_ptr<DisplayWakeLock> m_lock;
    bool m_enabled = false;
    std::deque<bool> m_asked;
};

} // namespace tavik::platform
