#pragma once

#include "time/Clock.h"

#include <chrono>
#include <functional>
#include <memory>

namespace tavik {

// The timer slot of a state object ("a field holding a one-shot timer"),
// armed through the process-wide scheduler. Cancelling keeps the handle, and
// arming keeps the previous one for a round, so a callback may cancel or re-arm
// its own timer without destroying the timer that is calling it.
class OneShotTimer {
public:
    void start(std::chrono::milliseconds delay, std::function<void()> fn)
    {
        cancel();
        m_previous = std::move(m_handle);
        m_handle = Scheduler::instance().schedule(delay, std::move(fn));
    }
    void cancel()
    {
        if (m_handle)
            m_handle->cancel();
    }
    bool isActive() const { return m_handle && m_handle->isActive(); }

private:
    std::unique_ptr<TimerHandle> m_handle;
    std::unique_ptr<TimerHandle> m_previous;
};

} // namespace tavik
