#include "platform/DisplaySleepGuard.h"

namespace tavik::platform {

DisplaySleepGuard::DisplaySleepGuard(std::unique_ptr<DisplayWakeLock> lock)
    : m_lock(lock ? std::move(lock) : systemDisplayWakeLock())
{
}

DisplaySleepGuard::~DisplaySleepGuard()
{
    if (m_enabled)
        set(false);
}

bool DisplaySleepGuard::set(bool wanted)
{
    if (wanted == m_enabled)
        return true;
    if (!m_lock->request(wanted))
        return false;
    m_enabled = wanted;
    return true;
}

} // namespace tavik::platform
