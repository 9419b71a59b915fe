/*
 * Feeds comments from per-second buckets to the renderer in step with playback, and pauses or
 * resumes the renderer to match the player. A position report that enters a new whole second emits
 * that second's bucket and then asks for the minute's data. Large seconds are spread over timed
 * batches, each checking that its second is still current. Resets clear the second markers and the
 * running bursts, so that emission can start over. Timer callbacks hold a plain pointer to the
 * pipeline, so dispose() has to cancel them before it goes away.
 */
#include "danmaku/DanmakuPipeline.h"

#include "danmaku/DanmakuPlayerOptions.h"
#include "danmaku/DanmakuRendererHandle.h"
#include "playback/session/PerfGuard.h"
#include "playback/session/PlaybackFlagsControl.h"
#include "playback/session/PlaybackProgress.h"
#include "playback/session/PlayerViewState.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "services/CatalogService.h"
#include "time/Clock.h"

namespace tavik {

// One second's comments on their way to the renderer.
struct DanmakuPipeline::Burst {
    int second = 0;
    // How many comments the second may show in total, which can be fewer than its bucket holds.
    int limit = 0;
    // The first pick not yet emitted; the burst is finished once this reaches the limit.
    int next = 0;
    OneShotTimer timer;
};

DanmakuPipelineDeps DanmakuPipelineDeps::withDefaults() const
{
    DanmakuPipelineDeps d = *this;
    if (!d.fetchMinute) {
        d.fetchMinute = [](PlayRequest r, qint64 startMs, qint64 endMs) {
            return CatalogService::instance().fetchInternalDanmaku(r.videoId, r.line, r.part, startMs, endMs);
        };
    }
    if (!d.stopwatchMicros)
        d.stopwatchMicros = [] { return static_cast<qint64>(Clock::instance().monotonic().count()); };
    return d;
}

// The external controller is built from the context and the completed deps, so those members must
// be declared before it: members are initialised in declaration order, not in the order written
// here.
DanmakuPipeline::DanmakuPipeline(std::shared_ptr<SessionContext> context, DanmakuPipelineDeps deps)
    : m_context(std::move(context)), m_deps(deps.withDefaults()),
      m_external(std::make_unique<ExternalDanmakuController>(m_context, fields(), *this, m_deps.external))
{
}

DanmakuPipeline::~DanmakuPipeline() = default;

SessionDanmakuFactory DanmakuPipeline::factory(DanmakuPipelineDeps deps)
{
    return [deps](std::shared_ptr<SessionContext> context) {
        return std::make_unique<DanmakuPipeline>(std::move(context), deps);
    };
}

DanmakuPipeline *DanmakuPipeline::of(PlayerViewState &player)
{
    // Null when the session runs on some other SessionDanmaku, so callers have to check.
    return dynamic_cast<DanmakuPipeline *>(&player.danmakuPipeline());
}

bool DanmakuPipeline::playbackAllowsEmission() const
{
    // A context without UI or flags counts as not playing, which lets the emission code use the UI
    // copies once this has returned true.
    const SessionContext &ctx = *m_context;
    if (!ctx.ui || !ctx.flags || !ctx.ui->copies().ui.danmakuEnabled)
        return false;
    return ctx.flags->playing() && !ctx.flags->buffering() && !ctx.flags->completed();
}

std::chrono::microseconds DanmakuPipeline::position() const
{
    return m_context->ui ? m_context->ui->playbackTimes().position : std::chrono::microseconds(0);
}

void DanmakuPipeline::positionTick(std::chrono::microseconds position)
{
    // Rounds down: 12,999,999 microseconds still belongs to second 12.
    const int second = static_cast<int>(position.count() / 1'000'000);
    // This marker records the last second seen, while m_lastEmittedSecond records the last one
    // emitted. They part when a second arrives during a pause, and that lets the sync emit it
    // later.
    if (second == m_lastWholeSecond)
        return;
    m_lastWholeSecond = second;
    emitDanmakuSecond(position);
    requestDanmakuMinute();
}

// --- buckets and emission ---

void DanmakuPipeline::addDanmakuToBuckets(std::span<const DanmakuComment> comments)
{
    tavik::addDanmakuToBuckets(fields(), comments);
}

int DanmakuPipeline::purgeExternalDanmaku() { return tavik::purgeExternalDanmaku(fields()); }

void DanmakuPipeline::autoMatchExternalDanmaku(const QString &openKey, const PlayRequest &request)
{
    startIgnoringFailure(m_external->autoMatchExternalDanmaku(openKey, request));
}

void DanmakuPipeline::emitDanmakuSecond(std::chrono::microseconds position)
{
    const auto &renderer = fields().danmakuRenderer;
    if (!playbackAllowsEmission() || !renderer)
        return;
    // Leaves before the second is marked, so a position of exactly zero does not use up second 0.
    if (position.count() == 0)
        return;
    const int second = static_cast<int>(position.count() / 1'000'000);
    if (second == m_lastEmittedSecond)
        return;
    const QList<DanmakuComment> *bucket = danmakuBucket(fields(), second);
    // An empty bucket leaves the marker alone too, so another call within the same second can
    // still emit if comments have arrived by then.
    if (!bucket || bucket->empty())
        return;
    m_lastEmittedSecond = second;
    const PlayerUiState &look = m_context->ui->copies().ui;
    // The limit is fixed when the second begins; a change of area or font size during the burst
    // applies from the next one.
    const int limit = danmakuBurstLimit(look.danmakuAreaPercent, static_cast<int>(bucket->size()),
                                        look.danmakuFontSize, fields().fontScale, renderer->viewHeight());
    startDanmakuBurst(second, limit);
}

void DanmakuPipeline::startDanmakuBurst(int second, int limit)
{
    if (limit <= 0)
        return;
    // The first batch goes out at once, and a timer is set up just for what it could not finish.
    const int next = emitDanmakuBatch(second, limit, 0);
    if (next >= limit)
        return;
    auto burst = std::make_shared<Burst>();
    burst->second = second;
    burst->limit = limit;
    burst->next = next;
    m_bursts.push_back(burst);
    // The timer lives inside the burst, so a strong reference in its callback would form a cycle
    // and keep the burst alive. m_bursts is the owner.
    std::weak_ptr<Burst> weak = burst;
    burst->timer.start(kBatchPeriod, [this, weak] {
        if (auto b = weak.lock())
            burstTick(b);
    });
}

void DanmakuPipeline::burstTick(const std::shared_ptr<Burst> &burst)
{
    // What remains of second 12 is dropped once the position reaches 13,000,000 microseconds, or
    // after a seek, a pause or buffering. Late comments are given up, not piled onto the next
    // second.
    const bool current = m_context->mounted && playbackAllowsEmission()
        && position().count() / 1'000'000 == burst->second;
    if (!current) {
        removeBurst(burst);
        return;
    }
    burst->next = emitDanmakuBatch(burst->second, burst->limit, burst->next);
    if (burst->next >= burst->limit) {
        removeBurst(burst);
        return;
    }
    std::weak_ptr<Burst> weak = burst;
    burst->timer.start(kBatchPeriod, [this, weak] {
        if (auto b = weak.lock())
            burstTick(b);
    });
}

void DanmakuPipeline::removeBurst(const std::shared_ptr<Burst> &burst)
{
    // The caller's own reference keeps the burst alive past the erase, which matters because this
    // can run inside the burst's timer callback.
    burst->timer.cancel();
    std::erase(m_bursts, burst);
}

int DanmakuPipeline::emitDanmakuBatch(int second, int limit, int start)
{
    // A batch ends at the comment count or the time budget, whichever comes first. The result is
    // the index to continue from.
    const qint64 startedAt = m_deps.stopwatchMicros();
    int i = start;
    int handled = 0;
    while (handled < kCommentsPerBatch && i < limit) {
        // Looked up afresh: a new source may have emptied the buckets meanwhile.
        const QList<DanmakuComment> *bucket = danmakuBucket(fields(), second);
        const int n = bucket ? static_cast<int>(bucket->size()) : 0;
        // Returning the limit tells the caller that the burst is finished, so an emptied bucket
        // starts no further timer.
        if (n == 0)
            return limit;
        const DanmakuComment &comment = (*bucket)[danmakuPickIndex(i, n, limit)];
        if (const auto &renderer = fields().danmakuRenderer)
            renderer->addItem(toDanmakuContentItem(comment));
        ++i;
        ++handled;
        // Tested after a comment has been handled, so each batch moves on by at least one and a
        // burst cannot stall on a slow machine.
        if (m_deps.stopwatchMicros() - startedAt >= kBatchBudgetMicros)
            break;
    }
    return i;
}

void DanmakuPipeline::cancelDanmakuEmissions()
{
    // Moved out first: a cancelled timer's owner must outlive this loop.
    std::vector<std::shared_ptr<Burst>> bursts = std::move(m_bursts);
    m_bursts.clear();
    for (const auto &burst : bursts)
        burst->timer.cancel();
}

void DanmakuPipeline::resetDanmakuTimeline()
{
    // No real second equals -1, so the current one counts as new on both markers and can be
    // emitted again, for example after a seek back.
    m_lastEmittedSecond = -1;
    m_lastWholeSecond = -1;
    // The progress's whole second too, so that the current second is new.
    if (m_context->progress)
        m_context->progress->resetTimeline();
    cancelDanmakuEmissions();
    const auto &renderer = fields().danmakuRenderer;
    if (!renderer)
        return;
    // Remembered before the pause, so that clearing does not start a renderer that was standing
    // still. One that was running resumes only if playback still allows emission.
    const bool wasRunning = renderer->isRunning();
    if (wasRunning)
        renderer->pause();
    renderer->clear();
    if (wasRunning && playbackAllowsEmission())
        renderer->resume();
}

void DanmakuPipeline::syncDanmakuWithPlayback()
{
    const auto &renderer = fields().danmakuRenderer;
    if (!renderer)
        return;
    const SessionContext &ctx = *m_context;
    const bool on = ctx.ui && ctx.ui->copies().ui.danmakuEnabled;
    const bool playing = ctx.flags && ctx.flags->playing();
    const bool completed = ctx.flags && ctx.flags->completed();
    const bool buffering = !ctx.flags || ctx.flags->buffering();
    // These states pause at once. The grace timer is cancelled as well, since its delayed pause
    // has nothing left to do.
    if (!on || !playing || completed) {
        m_pauseTimer.cancel();
        m_pauseTimerPending = false;
        renderer->pause();
        return;
    }
    if (!buffering) {
        // Buffering ended within the grace period, so the pending pause must not fire into running
        // playback.
        m_pauseTimer.cancel();
        m_pauseTimerPending = false;
        renderer->resume();
        // A second landed on while paused (a seek, the resume prompt) had its
        // position report then, when nothing could be emitted: it is emitted
        // now, unless it was already.
        emitDanmakuSecond(position());
        return;
    }
    // Further syncs while buffering do not restart the timer, so the pause comes one grace period
    // after the first of them.
    if (m_pauseTimerPending)
        return;
    // A short buffering hiccup does not freeze the comments.
    m_pauseTimerPending = true;
    m_pauseTimer.start(kBufferingGrace, [this] {
        m_pauseTimerPending = false;
        const SessionContext &c = *m_context;
        // Checked again on expiry, because playback may have stopped, finished or recovered
        // meanwhile. The renderer is fetched again too, as it may have been detached.
        const bool stillBuffering = c.flags && c.flags->playing() && c.flags->buffering() && !c.flags->completed();
        if (c.mounted && c.ui && c.ui->copies().ui.danmakuEnabled && stillBuffering && this->renderer())
            this->renderer()->pause();
    });
}

void DanmakuPipeline::resetForSource(const std::optional<PlayRequest> &request)
{
    DanmakuFields &f = fields();
    // The buckets, the running bursts and the comments on screen all belong to the old source, so
    // they go together.
    clearDanmakuBuckets(f);
    m_lastEmittedSecond = -1;
    cancelDanmakuEmissions();
    if (f.danmakuRenderer)
        f.danmakuRenderer->clear();
    // Without this, minutes already fetched or under way for the old source would count as covered
    // for the new one.
    f.fetchedMinutes.clear();
    f.pendingMinutes.clear();
    ++m_sourceGeneration;
    // The binding forgotten, a running match stopped, the source's status.
    m_external->resetExternalForSource(request);
}

bool DanmakuPipeline::sendLocalDanmaku(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || !m_context->isPlayerActive())
        return false;
    const PlayerUiState &look = m_context->ui->copies().ui;
    // The wall clock in microseconds tells one local comment from the next. The time is stored in
    // milliseconds, so a position of 12,345,678 microseconds becomes 12345.
    DanmakuComment comment(QStringLiteral("local:") + QString::number(Clock::instance().wallMicros()),
                           position().count() / 1000, trimmed, look.danmakuColor, 0, kDanmakuSourceLocal);
    DanmakuFields &f = fields();
    // Key, total and bucket are brought up to date together, as the comment now belongs to the
    // session's set. It also goes straight to the renderer below, marked as the viewer's own,
    // without waiting for its second to be emitted.
    f.danmakuKeys.insert(comment.key());
    f.danmakuTotal += 1;
    insertDanmakuComment(f, comment);
    if (f.danmakuRenderer)
        f.danmakuRenderer->addItem(toDanmakuContentItem(comment, true));
    m_context->ui->showToastAndLog(QStringLiteral("已发送弹幕：") + trimmed);
    return true;
}

void DanmakuPipeline::updateRenderOptions(std::optional<int> fpsOverride)
{
    applyRenderOptions(std::nullopt, fpsOverride);
}

void DanmakuPipeline::updateRenderSpeed(double speed)
{
    // Options are replaced as a whole, so the guard's frame cap has to be passed along or a speed
    // change would lift it.
    const PerfGuard *guard = m_context->perfGuard;
    applyRenderOptions(speed, guard ? guard->fields().perfFpsCap : std::nullopt);
}

void DanmakuPipeline::applyRenderOptions(std::optional<double> rate, std::optional<int> fpsOverride)
{
    // Without a renderer there is nothing to update.
    const auto &handle = renderer();
    if (!handle || !m_context->ui)
        return;
    handle->updateOptions(
        buildDanmakuRenderOptions(danmakuLookOf(m_context->ui.get(), fpsOverride, fields().fontScale), rate));
}

void DanmakuPipeline::pauseRenderer()
{
    if (const auto &handle = renderer())
        handle->pause();
}

// Stops the timers but leaves the renderer as it is; pausing it is a separate call.
void DanmakuPipeline::dispose()
{
    cancelDanmakuEmissions();
    m_pauseTimer.cancel();
    m_pauseTimerPending = false;
    m_firstFetchTimer.cancel();
}

} // namespace tavik
