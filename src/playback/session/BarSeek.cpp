/*
 * Runs seek-bar targets as a chain of coroutines whose seeks do not overlap. queueSeekFromBar()
 * and finishSeekFromBar() store a target and, when the chain is idle, start it; runSeek() decides
 * at its end whether to go on at once, after the delay or not at all. The pending target, the
 * in-flight flag and the timer together hold the chain's state.
 */
#include "playback/session/BarSeek.h"

#include "playback/log/UrlRedaction.h"
#include "playback/session/PlaybackRecovery.h"
#include "playback/session/SessionContext.h"
#include "playback/session/SessionDanmaku.h"

#include <cmath>

namespace tavik {

BarSeek::BarSeek(std::shared_ptr<SessionContext> context) : m_context(std::move(context)) {}

void BarSeek::queueSeekFromBar(double ms)
{
    m_pendingSeekMs = ms;
    if (!m_seekInFlight && !m_coalesceTimer.isActive())
        startCoalescedSeek();
}

void BarSeek::finishSeekFromBar(double ms)
{
    m_pendingSeekMs = ms;
    m_seekFinalPending = true;
    // A release does not sit out the delay; with a seek running, runSeek() picks the target up
    // when it ends.
    m_coalesceTimer.cancel();
    if (!m_seekInFlight)
        startCoalescedSeek();
}

void BarSeek::startCoalescedSeek()
{
    if (!m_pendingSeekMs) {
        m_seekFinalPending = false;
        return;
    }
    // Taken out before the seek starts, so a target found here later is a newer one.
    const double target = *std::exchange(m_pendingSeekMs, std::nullopt);
    m_seekFinalPending = false;
    // Set before runSeek(), which may clear it again before returning.
    m_seekInFlight = true;
    startIgnoringFailure(runSeek(target));
}

QCoro::Task<void> BarSeek::runSeek(double target)
{
    const SessionHold keep(m_context);
    const std::shared_ptr<media::MediaPlayer> player = m_context->pipeline.player;
    const std::optional<QString> openKey = m_context->openKey;
    const std::weak_ptr<SessionContext> weak = m_context;
    const auto sameSource = [&] {
        const auto context = weak.lock();
        return context && context->isPlayerActive() && context->pipeline.player == player
            && context->openKey == openKey;
    };
    const auto dropPending = [this] {
        m_pendingSeekMs.reset();
        m_seekFinalPending = false;
    };
    if (!sameSource() || !player) {
        dropPending();
        m_seekInFlight = false;
        co_return;
    }
    try {
        if (m_context->danmaku)
            m_context->danmaku->resetTimeline();
        // Rounded to whole milliseconds, then turned into seconds: 12345.6 becomes 12.346.
        auto seekTask = player->seek(std::round(target) / 1000.0);
        co_await seekTask;
        if (sameSource() && m_context->recovery)
            m_context->recovery->restartStallWatchIfArmed();
    } catch (const std::exception &e) {
        if (const auto context = weak.lock(); context && context->isPlayerActive())
            context->appendPlayerLog(QStringLiteral("UI_SEEK_ERROR ") + redactedErrorText(e));
    }
    // This object holds the context itself, so an expired pointer means the object is gone and no
    // member may be touched.
    if (weak.expired())
        co_return;
    m_seekInFlight = false;
    if (!sameSource()) {
        dropPending();
        co_return;
    }
    if (m_seekFinalPending && m_pendingSeekMs) {
        startCoalescedSeek();
        co_return;
    }
    // While the timer is active, queueSeekFromBar() only replaces the target.
    m_coalesceTimer.start(kCoalesceDelay, [this, weak] {
        if (weak.expired())
            return;
        if (m_pendingSeekMs)
            startCoalescedSeek();
    });
}

} // namespace tavik
