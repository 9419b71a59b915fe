#pragma once

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

namespace tavik {

// Runs blocking file work off the main thread and hands back a future. With
// one thread the work runs one piece at a time, in the order it was given.
// A failure thrown by a piece travels, as the same exception, to the future of
// that piece only.
class FileWorkQueue {
public:
    explicit FileWorkQueue(int threads) { m_pool.setMaxThreadCount(threads); }

    template <typename F>
    auto run(F work) -> QFuture<std::invoke_result_t<F>>
    {
        using R = std::invoke_result_t<F>;
        auto promise = std::make_shared<QPromise<R>>();
        QFuture<R> future = promise->future();
        promise->start();
        m_pool.start([promise, work = std::move(work)]() mutable {
            try {
                if constexpr (std::is_void_v<R>)
                    work();
                else
                    promise->addResult(work());
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }

    // True when all queued work finished within the time.
    bool waitForDone(std::chrono::milliseconds budget)
    {
        return m_pool.waitForDone(int(std::max<long long>(0, budget.count())));
    }

private:
    QThreadPool m_pool;
};

} // namespace tavik
