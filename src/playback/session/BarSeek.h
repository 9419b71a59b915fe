#pragma once

#include "time/OneShotTimer.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <memory>
#include <optional>

namespace tavik {

struct SessionContext;

// Seeks from the seek bar. A drag gives many targets in quick succession;
// they become a chain with at most one seek running: the first target is
// sought at once, later ones replace each other while it runs, and the next
// seek starts 100 ms after the previous one ended with only the newest
// target. The end of a drag is sought right after the running seek. A new
// player or open key drops whatever is pending.
class BarSeek {
public:
    static constexpr std::chrono::milliseconds kCoalesceDelay{100};

    explicit BarSeek(std::shared_ptr<SessionContext> context);

    // The seek bar's onSeekUpdate (tap and drag) and onSeekEnd (release).
    void queueSeekFromBar(double ms);
    void finishSeekFromBar(double ms);
    void startCoalescedSeek();
    // Tear-down.
    void cancel() { m_coalesceTimer.cancel(); }

    bool seekInFlight() const { return m_seekInFlight; }
    const std::optional<double> &pendingSeekMs() const { return m_pendingSeekMs; }

private:
    QCoro::Task<void> runSeek(double target);

    std::shared_ptr<SessionContext> m_context;
    std::optional<double> m_pendingSeekMs;
    bool m_seekFinalPending = false;
    bool m_seekInFlight = false;
    OneShotTimer m_coalesceTimer;
};

} // namespace tavik
