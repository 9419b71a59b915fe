#include "time/SchedulerDelay.h"

#include "time/Clock.h"

#include <coroutine>
#include <memory>

namespace tavik {

namespace {

struct DelayAwaiter {
    std::chrono::milliseconds delay;
    // Kept in the coroutine frame while it waits: destroying it cancels.
    std::unique_ptr<TimerHandle> timer;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        timer = Scheduler::instance().schedule(delay, [handle] { handle.resume(); });
    }
    void await_resume() const noexcept {}
};

} // namespace

QCoro::Task<void> delayFor(std::chrono::milliseconds delay)
{
    co_await DelayAwaiter{delay, nullptr};
}

} // namespace tavik
