#pragma once

#include "playback/media/PlayerStreams.h"
#include "playback/media/VideoPipeline.h"
#include "playback/session/PipelineQueue.h"
#include "playback/session/PlaybackSource.h"
#include "playback/session/PlayRequest.h"
#include "services/SessionValue.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tavik {

class PlayerLog;
class PlayerUiPublisher;
class PlaybackFlagsControl;
class PlaybackProgress;
class PlaybackRecovery;
class PlayerEvents;
class ProbeState;
class VideoFallback;
class DecodePolicy;
class PerfGuard;
class PictureEnhancement;
class QualitySwitch;
class SessionDanmaku;
class SessionHooks;
struct PlayerSettings;

// What every collaborator of one playback session shares: who the session
// is (alive, mounted, disposed, the current open and generation), the player,
// the player log and the UI publisher, and the few shared operations.
// It lives in the session's parts (see SessionParts.h) with the collaborators;
// a running step keeps them all through a SessionHold and decides through a
// SessionGuard whether its result is still wanted.
struct SessionContext : std::enable_shared_from_this<SessionContext> {
    // --- identity and guards ---
    // The view has its build context: from set-up until the end of tear-down.
    bool mounted = false;
    // Set first thing by the tear-down.
    bool disposed = false;
    // The identity of the current open: the request key, or one of the keys
    // derived from it for a reopen, a retry or a quality switch. Replacing it
    // stops every step of the open before at its next check.
    std::optional<QString> openKey;
    // Increased by each start and reopen.
    int generation = 0;
    // Increased by each reopen and open-failure retry; never reset.
    int openSequenceNumber = 0;
    // A reopen has been asked for and its open has not started yet.
    bool reopenPending = false;
    // probeKeyOf the current request; also the series key of intro skipping.
    QString probeKey = kProbeDefaultKey;
    // When the current open started (monotonic clock); first-track and
    // first-ready times are measured from it.
    std::optional<std::chrono::microseconds> openStartedAt;
    bool firstTrackLogged = false;
    bool firstReadyLogged = false;
    // Every change of the pipeline takes its turn here (see SessionParts.h).
    PipelineQueue pipelineChanges;

    // --- the view ---
    PlayerViewConfig config;
    // Another page lies above this one. While it does, every player of the
    // session is held paused (MediaPlayer::holdPaused), so nothing that would
    // start playback (an open or reopen finishing, a retry, the next episode,
    // a quality switch, the viewer's play) starts it.
    bool covered = false;
    // The viewer as the player knows them; replaced by a login or a refresh.
    SessionPtr viewerSession;

    // --- media engine ---
    // The player and its video output (with its hardware flag and hwdec),
    // replaced when the pipeline is rebuilt.
    media::VideoPipeline pipeline{nullptr, nullptr, true, QStringLiteral("auto-safe")};
    // Compatibility decoding (the software-safe pipeline) is in force.
    bool compatibility = false;
    // The label of the quality being opened or played.
    QString qualityLabel = QStringLiteral("HLS HEVC");
    QString mediaCacheDir;
    std::vector<media::StreamSubscription> streamSubscriptions;

    // --- shared services of the session (set up by initPlayer) ---
    std::unique_ptr<PlayerLog> log;
    std::unique_ptr<PlayerUiPublisher> ui;
    PlaybackFlagsControl *flags = nullptr;
    ProbeState *probe = nullptr;
    // The danmaku pipeline, for the open path's calls.
    SessionDanmaku *danmaku = nullptr;
    // Empty until the open sequence hands in the catalogue facade's.
    PlaybackProgress *progress = nullptr;
    PlaybackRecovery *recovery = nullptr;
    VideoFallback *fallback = nullptr;
    PlayerEvents *events = nullptr;
    QualitySwitch *quality = nullptr;
    // Decoding policy, the performance guard and picture enhancement.
    DecodePolicy *decoding = nullptr;
    PerfGuard *perfGuard = nullptr;
    PictureEnhancement *enhancement = nullptr;
    // Never null once the session is made (the do-nothing hooks by default).
    SessionHooks *hooks = nullptr;
    PlaySourceResolver resolvePlaySource;
    PreferredQualityLoader loadPreferredQuality;

    // Set by the session's owner, for the open sequence: resets what the
    // other concerns keep per open, and hands them the settings just loaded.
    std::function<void()> resetConcernsForOpen;
    std::function<void(const PlayerSettings &)> settingsApplied;
    // The operating-system test of compatibility decoding.
    std::function<bool()> needsCompatibilityDecoding;
    // Rebuilds the pipeline (hardware flag, hwdec, reason) in a turn of its
    // own; none: it stays.
    std::function<QCoro::Task<void>(bool, QString, QString)> switchVideoPipeline;
    // Set by the owner: a new player and video output with these values in
    // place of the current ones, its streams subscribed, the old one released.
    std::function<void(bool hardware, QString hwdec)> recreatePipeline;
    // Set by the owner: re-arms the automatic hiding of the controls.
    std::function<void()> scheduleControlsAutoHide;

    // The parts of the session that own this context and its collaborators;
    // empty for a context made on its own (tests of one collaborator).
    std::weak_ptr<void> parts;

    SessionContext();
    ~SessionContext();
    SessionContext(const SessionContext &) = delete;
    SessionContext &operator=(const SessionContext &) = delete;

    const std::optional<PlayRequest> &request() const { return config.request; }
    // What resolving the request's sources takes of the session now.
    SourceResolution sourceResolution() const;
    // Mounted and not disposed: the test of every publishing operation.
    bool isPlayerActive() const { return mounted && !disposed; }
    // Writes one player-log line; nothing before the log exists.
    void appendPlayerLog(const QString &text) const;
    // Once per open (`logged` is the open's flag): `tag` followed by the
    // milliseconds since the open started.
    void logTimeSinceOpen(bool &logged, const QString &tag) const;
    // The session's appendPlayerLog as a function for the media layer, which
    // may call it after the session ended: lines that arrive once the player
    // is no longer active are dropped.
    media::PlayerLogFn playerLogFn() const;
};

// What makes the result of an asynchronous step still wanted, taken when the
// step starts and checked after each of its waits. A failed check means: stop
// silently, no message and no log line.
class SessionGuard {
public:
    // Alive, mounted and not disposed.
    static SessionGuard active(const std::shared_ptr<SessionContext> &context);
    // ... and the open key unchanged (steps of one open).
    static SessionGuard forOpen(const std::shared_ptr<SessionContext> &context);
    // ... and the generation unchanged (start and reopen).
    static SessionGuard forGeneration(const std::shared_ptr<SessionContext> &context);

    bool holds() const;
    // Only after holds() returned true.
    SessionContext &context() const;
    std::shared_ptr<SessionContext> contextPtr() const { return m_context.lock(); }
    // One player-log line while the session is still active, whatever became
    // of the open or generation.
    void appendPlayerLog(const QString &text) const;
    const std::optional<QString> &openKey() const { return m_openKey; }
    int generation() const { return m_generation; }

private:
    enum class Scope { Active, Open, Generation };
    SessionGuard(const std::shared_ptr<SessionContext> &context, Scope scope);

    std::weak_ptr<SessionContext> m_context;
    Scope m_scope;
    std::optional<QString> m_openKey;
    int m_generation = 0;
};

// Keeps the session's parts (the context, every collaborator, the viewer's
// fields) in memory for as long as it exists. Every coroutine of the session
// takes one first thing, so whatever it reaches after a wait is still there,
// even when the state object was destroyed meanwhile; whether the result is
// still wanted is the SessionGuard's question. The hold that is the last
// owner releases the parts from the event loop, never from inside the call
// that resumed its coroutine (a player's reply, a gate opening).
class SessionHold {
public:
    SessionHold() = default;
    explicit SessionHold(const std::shared_ptr<SessionContext> &context);
    explicit SessionHold(const std::weak_ptr<SessionContext> &context);
    explicit SessionHold(const SessionGuard &guard);
    SessionHold(const SessionHold &) = default;
    SessionHold(SessionHold &&) = default;
    SessionHold &operator=(const SessionHold &) = delete;
    SessionHold &operator=(SessionHold &&) = delete;
    ~SessionHold();

private:
    std::shared_ptr<void> m_kept;
};

// The session still exists and was not torn down: its collaborators (owned
// by the state object, which tears down before it goes) are still there.
inline std::shared_ptr<SessionContext> liveSession(const std::weak_ptr<SessionContext> &weak)
{
    auto context = weak.lock();
    return context && !context->disposed ? context : nullptr;
}

// Runs `task` to its end without anyone waiting for it; its failure is
// dropped (for the commands whose failure does not matter, such as the pause
// of a reopen).
void startIgnoringFailure(QCoro::Task<void> task);

} // namespace tavik
