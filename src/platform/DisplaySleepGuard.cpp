#include "platform/DisplaySleepGuard.h"

namespace tavik::platform {

DisplaySleepGuard::DisplaySleepGuard(std::unique_ptr<DisplayWakeLock> lock)
    : m_lock(lock ? std::move(lock) : systemDisplayWakeLock())
{
}

DisplaySleepGuard::~DisplaySleepGuard()
{
    if (wanted())
        set(false);
}

void DisplaySleepGuard::set(bool wanted, DisplayWakeLock::Done done)
{
    if (wanted == this->wanted()) {
        if (done)
            done(true);
        return;
    }
    m_asked.push_back(wanted);
    // The lock answers in order and never after its own end, which is this
    // guard's: the answer is always the front request's.
    m_lock->request(wanted, [this, wanted, done = std::move(done)](bool ok) {
        m_asked.pop_front();
        if (ok)
            m_enabled = wanted;
        if (done)
            done(ok);
    });
}

} // namespace tavik::platform
