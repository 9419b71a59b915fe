#pragma once

#include "time/Clock.h"

#include <map>
#include <memory>

namespace tavik::test {

// Virtual time: a clock and a scheduler that only move when the test says so.
class FakeClock final : public Clock {
public:
    explicit FakeClock(qint64 startWallMicros = 1'700'000'000'000'000);
    QDateTime now() const override;
    qint64 wallMicros() const override { return m_wall; }
    std::chrono::microseconds monotonic() const override { return std::chrono::microseconds(m_mono); }

    void advance(std::chrono::microseconds by);
    // Moves the wall clock alone (the viewer set the clock back or forth).
    void setWallMicros(qint64 micros) { m_wall = micros; }

private:
    qint64 m_wall;
    qint64 m_mono = 0;
};

class FakeScheduler final : public Scheduler {
public:
    explicit FakeScheduler(std::shared_ptr<FakeClock> clock);
    std::unique_ptr<TimerHandle> schedule(std::chrono::milliseconds delay,
                                          std::function<void()> fn) override;

    // Advances virtual time, firing due timers in order (timers armed while
    // firing run too when they fall inside the span).
    void advance(std::chrono::milliseconds by);
    int pendingCount() const;
    FakeClock &clock() { return *m_clock; }

private:
    struct Entry;
    std::shared_ptr<FakeClock> m_clock;
    std::shared_ptr<std::multimap<qint64, std::shared_ptr<Entry>>> m_queue;
};

// Installs a fake clock and scheduler as the process-wide ones for a scope.
class VirtualTime {
public:
    VirtualTime();
    ~VirtualTime();
    FakeClock &clock() { return *m_clock; }
    FakeScheduler &scheduler() { return *m_scheduler; }
    void advance(std::chrono::milliseconds by) { m_scheduler->advance(by); }

private:
    std::shared_ptr<FakeClock> m_clock;
    std::shared_ptr<FakeScheduler> m_scheduler;
};

} // namespace tavik::test
