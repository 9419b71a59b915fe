/*
 * Holds the process-wide clock and scheduler in two function-local statics, each built with the
 * system implementation on first use. Callers reach them through instance(); setInstance() swaps
 * the object, and null brings the system one back. Each scheduled callback belongs to a handle
 * that owns one single-shot QTimer, so it can fire only while that handle lives.
 */
#include "time/Clock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace tavik {

namespace {
std::shared_ptr<Clock> &clockSlot()
{
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
std::shared_ptr<Scheduler> &schedulerSlot()
{
    static std::shared_ptr<Scheduler> scheduler = std::make_shared<QtScheduler>();
    return scheduler;
}

class QtTimerHandle final : public TimerHandle {
public:
    QtTimerHandle(std::chrono::milliseconds delay, std::function<void()> fn)
        : m_timer(new QTimer)
    {
        m_timer->setSingleShot(true);
        m_timer->setTimerType(Qt::PreciseTimer);
        // The timer is its own context object, so deleting it also drops the connection and
        // whatever the callback captured.
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [fn = std::move(fn)] { fn(); });
        m_timer->start(delay);
    }
    ~QtTimerHandle() override { delete m_timer; }
    // Stopping leaves the timer and its callback allocated, so a callback may cancel its own
    // handle while it runs.
    void cancel() override { m_timer->stop(); }
    bool isActive() const override { return m_timer->isActive(); }

private:
    QTimer *m_timer;
};
} // namespace

Clock &Clock::instance() { return *clockSlot(); }
void Clock::setInstance(std::shared_ptr<Clock> clock)
{
    clockSlot() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

QDateTime SystemClock::now() const { return QDateTime::currentDateTime(); }

qint64 SystemClock::wallMicros() const
{
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::chrono::microseconds SystemClock::monotonic() const
{
    // Started by the first call, so only differences between readings mean anything.
    static QElapsedTimer origin = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return std::chrono::microseconds(origin.nsecsElapsed() / 1000);
}

Scheduler &Scheduler::instance() { return *schedulerSlot(); }
void Scheduler::setInstance(std::shared_ptr<Scheduler> scheduler)
{
    schedulerSlot() = scheduler ? std::move(scheduler) : std::make_shared<QtScheduler>();
}

std::unique_ptr<TimerHandle> QtScheduler::schedule(std::chrono::milliseconds delay,
                                                   std::function<void()> fn)
{
    return std::make_unique<QtTimerHandle>(delay, std::move(fn));
}

} // namespace tavik
