#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tavik::bridge {

// A result that is settled once, later, on the main thread, and awaited by
// coroutines there. Settling again does nothing. Waiters resume inside the
// call that settles, so callers settle last, after their own state is in
// order.
//
// Shared: any number of waiters, each gets a const reference to the value.
// Single: one waiter, which receives the value by move.
template <class T, bool Shared>
class BasicCompletion : public std::enable_shared_from_this<BasicCompletion<T, Shared>> {
public:
    bool isSettled() const { return m_value.has_value() || m_error; }

    void resolve(T value)
    {
        if (isSettled())
            return;
        m_value.emplace(std::move(value));
        resumeWaiters();
    }

    void reject(std::exception_ptr error)
    {
        if (isSettled())
            return;
        m_error = std::move(error);
        resumeWaiters();
    }

    class Awaiter {
    public:
        explicit Awaiter(std::shared_ptr<BasicCompletion> owner) : m_owner(std::move(owner)) {}
        bool await_ready() const noexcept { return m_owner->isSettled(); }
        void await_suspend(std::coroutine_handle<> waiter) { m_owner->m_waiters.push_back(waiter); }
        decltype(auto) await_resume()
        {
            if (m_owner->m_error)
                std::rethrow_exception(m_owner->m_error);
            if constexpr (Shared)
                return static_cast<const T &>(*m_owner->m_value);
            else
                return T(std::move(*m_owner->m_value));
        }

    private:
        std::shared_ptr<BasicCompletion> m_owner; // keeps the value alive while it is read
    };

    Awaiter wait() { return Awaiter(this->shared_from_this()); }

private:
    void resumeWaiters()
    {
        // A waiter may drop the last other reference to this object.
        auto keep = this->shared_from_this();
        std::vector<std::coroutine_handle<>> waiters = std::move(m_waiters);
        m_waiters.clear();
        for (std::coroutine_handle<> waiter : waiters)
            waiter.resume();
    }

    std::optional<T> m_value;
    std::exception_ptr m_error;
    std::vector<std::coroutine_handle<>> m_waiters;
};

template <class T>
using SharedCompletion = BasicCompletion<T, true>;
template <class T>
using Completion = BasicCompletion<T, false>;

} // namespace tavik::bridge
