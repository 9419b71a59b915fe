#pragma once

#include <QDateTime>
#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

namespace tavik {

// "Now" and timers go through these so that tests can drive time by hand.
class Clock {
public:
    virtual ~Clock() = default;
    // Local wall-clock time, for log stamps and expiry tests.
    virtual QDateTime now() const = 0;
    // Wall-clock microseconds since the Unix epoch (finer than `now`).
    virtual qint64 wallMicros() const { return now().toMSecsSinceEpoch() * 1000; }
    // Monotonic time since an arbitrary origin.
    virtual std::chrono::microseconds monotonic() const = 0;

    // The process-wide clock; tests may replace it.
    static Clock &instance();
    static void setInstance(std::shared_ptr<Clock> clock);
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override;
    qint64 wallMicros() const override;
    std::chrono::microseconds monotonic() const override;
};

// A cancellable one-shot timer handle. Destroying it cancels the timer.
class TimerHandle {
public:
    virtual ~TimerHandle() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Runs `fn` once after `delay` on the calling (main) thread.
    virtual std::unique_ptr<TimerHandle> schedule(std::chrono::milliseconds delay,
                                                  std::function<void()> fn) = 0;

    static Scheduler &instance();
    static void setInstance(std::shared_ptr<Scheduler> scheduler);
};

class QtScheduler final : public Scheduler {
public:
    std::unique_ptr<TimerHandle> schedule(std::chrono::milliseconds delay,
                                          std::function<void()> fn) override;
};

} // namespace tavik
