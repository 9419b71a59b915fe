#pragma once

#include "bridge/RequestToken.h"

#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tavik {

// What a page holds while it waits for a shared load; see `holdInterest`.
using LoadInterest = std::shared_ptr<void>;

// The result of one load that several awaiters share: pending until
// `finish`, then finished for good. Awaiting a finished load returns at once.
// The load itself never fails: failures travel inside the result.
template <typename T>
class SharedLoad : public std::enable_shared_from_this<SharedLoad<T>> {
public:
    bool isFinished() const { return m_result.has_value(); }
    const T &result() const { return *m_result; }

    // The token of the load's requests: cancelled once no page waits for the
    // load any more, so that what has not reached the service yet is dropped.
    RequestToken token() const { return m_requests.token(); }
    bool isAbandoned() const { return token().isCancelled(); }
    // Runs when the load is abandoned before it finished.
    void setOnAbandoned(std::function<void()> onAbandoned) { m_onAbandoned = std::move(onAbandoned); }

    // Each page waiting for the load holds one; the load is abandoned when
    // the last goes before it has finished. Take the new interest before
    // letting go of the old one, which may be in the same load.
    LoadInterest holdInterest()
    {
        ++m_interest;
        return LoadInterest(nullptr, [weak = this->weak_from_this()](void *) {
            if (const auto load = weak.lock())
                load->releaseInterest();
        });
    }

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
    void releaseInterest()
    {
        if (--m_interest > 0 || isFinished() || isAbandoned())
            return;
        m_requests.cancel();
        if (const auto onAbandoned = std::exchange(m_onAbandoned, {}))
            onAbandoned();
    }

    std::optional<T> m_result;
    std::vector<std::coroutine_handle<>> m_waiters;
    RequestCanceller m_requests;
    int m_interest = 0;
    std::function<void()> m_onAbandoned;
};

// `co_await awaitShared(load)` gives a copy of the load's result.
template <typename T>
typename SharedLoad<T>::Awaiter awaitShared(std::shared_ptr<SharedLoad<T>> load)
{
    return typename SharedLoad<T>::Awaiter{std::move(load)};
}

} // namespace tavik
