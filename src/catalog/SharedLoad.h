#pragma once

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tavik {

// The result of one load that several awaiters share: pending until
// `finish`, then finished for good. Awaiting a finished load returns at once.
// The load itself never fails: failures travel inside the result.
template <typename T>
class SharedLoad {
public:
    bool isFinished() const { return m_result.has_value(); }
    const T &result() const { return *m_result; }

    // Keeps the result and resumes every awaiter, in the order they came.
    void finish(T value)
    {
        if (m_result)
            return;
        m_result = std::move(value);
        const std::vector<std::coroutine_handle<>> waiters = std::exchange(m_waiters, {});
        for (std::coroutine_handle<> waiter : waiters)
            waiter.resume();
    }

    struct Awaiter {
        std::shared_ptr<SharedLoad> load;

        bool await_ready() const noexcept { return load->isFinished(); }
        void await_suspend(std::coroutine_handle<> waiter) { load->m_waiters.push_back(waiter); }
        T await_resume() const { return load->result(); }
    };

private:
    std::optional<T> m_result;
    std::vector<std::coroutine_handle<>> m_waiters;
};

// `co_await awaitShared(load)` gives a copy of the load's result.
template <typename T>
typename SharedLoad<T>::Awaiter awaitShared(std::shared_ptr<SharedLoad<T>> load)
{
    return typename SharedLoad<T>::Awaiter{std::move(load)};
}

} // namespace tavik
