/*
 * Drives the danmaku tick callback from Qt's animation timer, but measures elapsed time with the
 * process-wide clock.
 */
#include "danmaku/DanmakuFrameTicker.h"

#include "time/Clock.h"

#include <QAbstractAnimation>

namespace tavik {

namespace {

class DriverAnimation final : public QAbstractAnimation {
public:
    explicit DriverAnimation(DanmakuTicker::TickFn fn) : m_fn(std::move(fn)) {}
    // A duration of -1 is undefined to Qt, so the animation runs until it is stopped.
    int duration() const override { return -1; }
    void begin()
    {
        // Stamped before start(), which can already deliver the first tick.
        m_startedAt = Clock::instance().monotonic();
        start();
    }

protected:
    void updateCurrentTime(int) override { m_fn(Clock::instance().monotonic() - m_startedAt); }

private:
    DanmakuTicker::TickFn m_fn;
    std::chrono::microseconds m_startedAt{0};
};

class FrameTicker final : public DanmakuTicker {
public:
    explicit FrameTicker(TickFn fn) : m_animation(std::move(fn)) {}
    void start() override
    {
        // Starting again while running would reset the origin and make the elapsed time jump back
        // to zero.
        if (m_animation.state() != QAbstractAnimation::Running)
            m_animation.begin();
    }
    void stop() override { m_animation.stop(); }
    bool isActive() const override { return m_animation.state() == QAbstractAnimation::Running; }

private:
    DriverAnimation m_animation;
};

} // namespace

std::unique_ptr<DanmakuTicker> makeDanmakuFrameTicker(DanmakuTicker::TickFn fn)
{
    return std::make_unique<FrameTicker>(std::move(fn));
}

} // namespace tavik
