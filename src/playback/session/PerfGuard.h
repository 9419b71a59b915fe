#pragma once

#include "playback/session/PerfGuardFields.h"
#include "playback/source/QualityOption.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace tavik {

struct SessionContext;
struct FrameTiming;

namespace media {
class MediaPlayer;
}

// The quality options the player shows (empty without any).
QList<QualityOption> publishedQualityOptions(const SessionContext &context);
// The session's quality label or its last video size names 4K.
bool isCurrentUhd(const SessionContext &context);

// The session's performance guard: every 5 s it reads libmpv's drop counters,
// counts a bad interval as a strike and, after two strikes in a row, lightens
// the load one step (bullet comments capped at 30 frames per second, then off
// for the episode, then one quality down for 4K), waiting two intervals after
// each step. Beside it, a window of the user interface's own frame timings,
// and a full snapshot of libmpv's playback properties 3 s after every probe
// start. Its memory of an episode (steps taken, danmaku changes to undo)
// lasts until another episode starts. Owns the guard's fields and timers.
class PerfGuard {
public:
    static constexpr std::chrono::milliseconds kTickPeriod{5000};
    static constexpr std::chrono::milliseconds kSnapshotDelay{3000};
    static constexpr std::chrono::milliseconds kPlayerReadyWait{10000};
    static constexpr int kStrikesToAct = 2;
    static constexpr int kCooldownTicks = 2;
    static constexpr int kDanmakuFpsCap = 30;
    static constexpr int kSevereJank33 = 5;

    explicit PerfGuard(std::shared_ptr<SessionContext> context);
    ~PerfGuard();

    PerfGuardFields &fields() { return m_fields; }
    const PerfGuardFields &fields() const { return m_fields; }

    void startPerfProbe(const QString &reason);
    void startPerfGuard(const QString &openKey);
    void stopPerfGuard();
    QCoro::Task<void> runPerfGuardTick(QString openKey);
    QCoro::Task<void> applyPerfAction(QString action);
    void restoreDanmakuAfterPerfGuard();
    // The viewer switched bullet comments on or off by hand: their choice is
    // kept at the next episode.
    void viewerToggledDanmaku() { m_fields.perfTurnedDanmakuOff = false; }
    // Never throws.
    QCoro::Task<void> logPerfSnapshot(QString reason);

    // Tear-down: timers cancelled, the frame timings no longer listened to.
    void dispose();

private:
    std::shared_ptr<SessionContext> live() const;
    void armTick(const QString &openKey);
    // Runs a tick; a failure inside it goes to the crash log.
    void startTick(const QString &openKey);
    void onFrameTiming(const FrameTiming &timing);
    void logSevereUiFrames();

    std::weak_ptr<SessionContext> m_context;
    PerfGuardFields m_fields;
};

} // namespace tavik
