/*
 * Keeps time as two counters and runs timers from a queue ordered by due time on the monotonic
 * one. FakeScheduler::advance() moves the shared clock from one due time to the next, so a
 * callback that reads the clock sees the moment it was armed for. VirtualTime installs both
 * objects as the global instances and resets them to null when its scope ends.
 */
#include "FakeClock.h"

namespace tavik::test {

FakeClock::FakeClock(qint64 startWallMicros) : m_wall(startWallMicros) {}

QDateTime FakeClock::now() const { return QDateTime::fromMSecsSinceEpoch(m_wall / 1000, Qt::LocalTime); }

void FakeClock::advance(std::chrono::microseconds by)
{
    m_wall += by.count();
    m_mono += by.count();
}

struct FakeScheduler::Entry {
    std::function<void()> fn;
    bool active = true;
};

namespace {
// The flag lives inside the queue entry, so the weak pointer must be checked before it is touched.
// Once the entry is gone, cancel() does nothing and isActive() is false. Destroying the handle
// cancels the timer, so the caller has to keep it.
class FakeTimerHandle final : public TimerHandle {
public:
    explicit FakeTimerHandle(std::weak_ptr<void> entry, bool *activeFlag)
        : m_entry(std::move(entry)), m_active(activeFlag) {}
    ~FakeTimerHandle() override { cancel(); }
    void cancel() override
    {
        if (!m_entry.expired())
            *m_active = false;
    }
    bool isActive() const override { return !m_entry.expired() && *m_active; }

private:
    std::weak_ptr<void> m_entry;
    bool *m_active;
};
} // namespace

FakeScheduler::FakeScheduler(std::shared_ptr<FakeClock> clock)
    : m_clock(std::move(clock)), m_queue(std::make_shared<std::multimap<qint64, std::shared_ptr<Entry>>>())
{
}

std::unique_ptr<TimerHandle> FakeScheduler::schedule(std::chrono::milliseconds delay,
                                                     std::function<void()> fn)
{
    auto entry = std::make_shared<Entry>();
    entry->fn = std::move(fn);
    // Due times are in microseconds: at 5000, a 20 ms delay gives 25000. A negative delay counts
    // as zero.
    const qint64 due = m_clock->monotonic().count() + std::max<qint64>(0, delay.count()) * 1000;
    m_queue->emplace(due, entry);
    return std::make_unique<FakeTimerHandle>(std::weak_ptr<void>(entry), &entry->active);
}

void FakeScheduler::advance(std::chrono::milliseconds by)
{
    const qint64 target = m_clock->monotonic().count() + by.count() * 1000;
    for (;;) {
        auto it = m_queue->begin();
        if (it == m_queue->end() || it->first > target)
            break;
        const qint64 due = it->first;
        std::shared_ptr<Entry> entry = it->second;
        // Removed before the call, because the callback may arm timers in this same queue.
        m_queue->erase(it);
        // Never moves time backwards when the entry is already overdue.
        if (due > m_clock->monotonic().count())
            m_clock->advance(std::chrono::microseconds(due - m_clock->monotonic().count()));
        if (entry->active) {
            entry->active = false;
            entry->fn();
        }
    }
    if (target > m_clock->monotonic().count())
        m_clock->advance(std::chrono::microseconds(target - m_clock->monotonic().count()));
}

int FakeScheduler::pendingCount() const
{
    int n = 0;
    // Cancelled entries stay queued until their due time, so they are skipped here.
    for (const auto &[due, entry] : *m_queue)
        n += entry->active ? 1 : 0;
    return n;
}

VirtualTime::VirtualTime()
    : m_clock(std::make_shared<FakeClock>()), m_scheduler(std::make_shared<FakeScheduler>(m_clock))
{
    Clock::setInstance(m_clock);
    Scheduler::setInstance(m_scheduler);
}

VirtualTime::~VirtualTime()
{
    Clock::setInstance(nullptr);
    Scheduler::setInstance(nullptr);
}

} // namespace tavik::test
