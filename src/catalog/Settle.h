#pragma once

#include <exception>
#include <qcoro/qcorotask.h>
#include <utility>

namespace tavik {

// The outcome of a request that must not fail its caller: the value, or the
// fallback together with the failure.
template <typename T>
struct SettledResult {
    T value;
    std::exception_ptr error;
};

// Awaits `request`; never throws.
template <typename T>
QCoro::Task<SettledResult<T>> settle(QCoro::Task<T> request, T fallback)
{
    std::exception_ptr error;
    try {
        T value = co_await request;
        co_return SettledResult<T>{std::move(value), nullptr};
    } catch (...) {
        error = std::current_exception();
    }
    co_return SettledResult<T>{std::move(fallback), error};
}

// The first failure among the results, in the order given.
template <typename... Results>
std::exception_ptr firstFailure(const Results &...results)
{
    std::exception_ptr first;
    ((first = first ? first : results.error), ...);
    return first;
}

} // namespace tavik
