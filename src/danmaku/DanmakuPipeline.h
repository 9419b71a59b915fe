#pragma once

#include "danmaku/DanmakuBuckets.h"
#include "danmaku/DanmakuLook.h"
#include "danmaku/external/DanmakuBucketSink.h"
#include "danmaku/external/ExternalDanmakuController.h"
#include "playback/session/SessionDanmaku.h"
#include "time/OneShotTimer.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavik {

class DanmakuRendererHandle;
class PlayerViewState;

// What the pipeline takes from the rest of the program; unset members are
// the program's own (the catalogue facade, the process-wide clock).
struct DanmakuPipelineDeps {
    // The service's comments of one request between two times (ms).
    std::function<QCoro::Task<DanmakuCommentList>(PlayRequest request, qint64 startMs, qint64 endMs)> fetchMinute;
    // Microseconds of a monotonic clock, for the batch budget.
    std::function<qint64()> stopwatchMicros;
    // The outside comments' facade and dialog.
    ExternalDanmakuDependencies external;
    // Where the viewer's look and on/off choices are stored.
    DanmakuLookSavers look;

    DanmakuPipelineDeps withDefaults() const;
};

// The session's danmaku collaborator: the comments of the episode in
// per-second buckets, handed to the renderer as playback reaches each
// second (a few at a time, in small time-boxed batches), the renderer paused
// and resumed with playback, the service's comments loaded minute by minute,
// and the comments the viewer types, shown on their own screen only.
// Main thread only; timers re-check the session before acting.
class DanmakuPipeline final : public SessionDanmaku, public DanmakuBucketSink {
public:
    static constexpr std::chrono::milliseconds kBatchPeriod{32};
    static constexpr int kCommentsPerBatch = 4;
    static constexpr qint64 kBatchBudgetMicros = 2000;
    static constexpr std::chrono::milliseconds kBufferingGrace{300};
    static constexpr std::chrono::milliseconds kFirstFetchDelay{1500};

    explicit DanmakuPipeline(std::shared_ptr<SessionContext> context, DanmakuPipelineDeps deps = {});
    ~DanmakuPipeline() override;
    static SessionDanmakuFactory factory(DanmakuPipelineDeps deps = {});
    // The pipeline of a player's session; null when it was built without one.
    static DanmakuPipeline *of(PlayerViewState &player);

    // --- SessionDanmaku ---
    void resetForSource(const std::optional<PlayRequest> &request) override;
    void requestMinute() override { requestDanmakuMinute(); }
    void autoMatchExternalDanmaku(const QString &openKey, const PlayRequest &request) override;
    void scheduleInternalFetch(const QString &openKey) override { scheduleInternalDanmakuFetch(openKey); }
    void positionTick(std::chrono::microseconds position) override;
    void syncWithPlayback() override { syncDanmakuWithPlayback(); }
    void resetTimeline() override { resetDanmakuTimeline(); }
    void updateRenderOptions(std::optional<int> fpsOverride) override;
    void updateRenderSpeed(double speed) override;
    void pauseRenderer() override;
    void dispose() override;

    // --- the renderer (its handle lives in the fields) ---
    void setRenderer(std::shared_ptr<DanmakuRendererHandle> handle) { fields().danmakuRenderer = std::move(handle); }
    const std::shared_ptr<DanmakuRendererHandle> &renderer() const { return fields().danmakuRenderer; }

    // --- buckets and emission ---
    void addDanmakuToBuckets(std::span<const DanmakuComment> comments) override;
    int purgeExternalDanmaku() override;
    void emitDanmakuSecond(std::chrono::microseconds position);
    // Hands picks i, i + 1, ... of the second's bucket to the renderer, at
    // most 4 and within 2 ms; the next index out.
    int emitDanmakuBatch(int second, int limit, int start);
    void cancelDanmakuEmissions();
    void resetDanmakuTimeline() override;
    void syncDanmakuWithPlayback();
    // The viewer's comment: bucketed, shown at once with its frame, never
    // sent. False when the text is blank (the input keeps it).
    bool sendLocalDanmaku(const QString &text);

    // --- the service's comments by minute ---
    void requestDanmakuMinute();
    void scheduleInternalDanmakuFetch(const QString &openKey);
    QCoro::Task<void> loadInternalDanmakuMinute(QString openKey, PlayRequest request, int minute);

    int lastEmittedSecond() const { return m_lastEmittedSecond; }
    int runningBursts() const { return static_cast<int>(m_bursts.size()); }
    bool pauseTimerPending() const { return m_pauseTimerPending; }
    const QSet<int> &fetchedMinutes() const { return fields().fetchedMinutes; }
    const QSet<int> &pendingMinutes() const { return fields().pendingMinutes; }

    const DanmakuLookSavers &lookSavers() const { return m_deps.look; }

    // The outside comments: match, attach, switch-off, reload, status.
    ExternalDanmakuController &external() { return *m_external; }
    const ExternalDanmakuController &external() const { return *m_external; }

private:
    struct Burst;
    bool playbackAllowsEmission() const;
    // The renderer's options from the session's look; `rate` none: the speed shown.
    void applyRenderOptions(std::optional<double> rate, std::optional<int> fpsOverride);
    std::chrono::microseconds position() const;
    void startDanmakuBurst(int second, int limit);
    void burstTick(const std::shared_ptr<Burst> &burst);
    void removeBurst(const std::shared_ptr<Burst> &burst);

    std::shared_ptr<SessionContext> m_context;
    DanmakuPipelineDeps m_deps;
    std::vector<std::shared_ptr<Burst>> m_bursts;
    int m_lastEmittedSecond = -1;
    // The whole second of the last position report; -1 = none.
    int m_lastWholeSecond = -1;
    OneShotTimer m_pauseTimer;
    bool m_pauseTimerPending = false;
    OneShotTimer m_firstFetchTimer;
    // Grows with each new source, so that a late reply leaves the new one alone.
    int m_sourceGeneration = 0;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::unique_ptr<ExternalDanmakuController> m_external;
};

} // namespace tavik
