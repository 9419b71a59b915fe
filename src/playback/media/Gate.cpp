/*
 * Suspends coroutines until the gate opens, their limit passes or the gate is destroyed. Each
 * suspended wait() shares one record with the gate's list and with a timer; open(), the destructor
 * and the timer callback all end in finish(), where the first call fixes the result and resumes
 * the coroutine. The list and the timer refer to the record weakly, so the coroutine's own frame
 * keeps it alive.
 */
#include "Gate.h"

#include "time/Clock.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <vector>

namespace tavik::media {

namespace {
struct Waiter {
    std::coroutine_handle<> handle;
    bool finished = false;
    bool opened = false;
    std::shared_ptr<TimerHandle> timer;

    ~Waiter()
    {
        if (!timer)
            return;
        timer->cancel();
        // The timer may be the one whose callback is running right now:
        // let it go from the event loop instead.
        if (auto *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [t = std::move(timer)] {}, Qt::QueuedConnection);
    }

    void finish(bool wasOpened)
    {
        if (finished)
            return;
        // Set before the resume below, because the coroutine reads `opened` at once. A later call,
        // such as a timeout after open(), returns above.
        finished = true;
        opened = wasOpened;
        if (handle)
            std::exchange(handle, {}).resume();
    }
};

struct WaiterAwaiter {
    std::shared_ptr<Waiter> waiter;
    bool await_ready() const noexcept { return waiter->finished; }
    void await_suspend(std::coroutine_handle<> h) noexcept { waiter->handle = h; }
    bool await_resume() const noexcept { return waiter->opened; }
};
} // namespace

struct Gate::State {
    bool open = false;
    std::vector<std::weak_ptr<Waiter>> waiters;

    void finishAll(bool opened)
    {
        // Moved out first, so that resumed code reaching this gate cannot change the vector being
        // walked.
        auto list = std::move(waiters);
        waiters.clear();
        for (auto &weak : list) {
            if (auto w = weak.lock())
                w->finish(opened);
        }
    }
};

Gate::Gate() : m_state(std::make_shared<State>()) {}

Gate::~Gate() { m_state->finishAll(false); }

bool Gate::isOpen() const { return m_state->open; }

void Gate::open()
{
    if (m_state->open)
        return;
    m_state->open = true;
    m_state->finishAll(true);
}

QCoro::Task<bool> Gate::wait(std::chrono::milliseconds limit)
{
    if (m_state->open)
        co_return true;
    auto waiter = std::make_shared<Waiter>();
    m_state->waiters.push_back(waiter);
    // The record owns the timer, so a strong reference in the callback would form a cycle.
    std::weak_ptr<Waiter> weak = waiter;
    waiter->timer = std::shared_ptr<TimerHandle>(Scheduler::instance().schedule(limit, [weak] {
        if (auto w = weak.lock())
            w->finish(false);
    }));
    WaiterAwaiter awaiter{waiter};
    const bool opened = co_await awaiter;
    co_return opened;
}

} // namespace tavik::media
