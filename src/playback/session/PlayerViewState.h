#pragma once

#include "playback/session/DecodePolicy.h"
#include "playback/session/PerfGuard.h"
#include "playback/session/PictureEnhancement.h"
#include "playback/session/PlaybackFlagsControl.h"
#include "playback/session/PlaybackProgress.h"
#include "playback/session/ProbeState.h"
#include "playback/session/PlaybackRecovery.h"
#include "playback/session/PlayerEvents.h"
#include "playback/session/QualitySwitch.h"
#include "playback/session/VideoFallback.h"
#include "playback/session/SessionDanmaku.h"
#include "playback/session/SessionDependencies.h"
#include "playback/session/SessionParts.h"
#include "playback/session/ViewerAdjustments.h"
#include "playback/session/ViewerControls.h"
#include "playback/session/ViewerFields.h"
#include "playback/ui/PlayerUiNotifiers.h"
#include "playback/ui/PlayerUiState.h"
#include "playback/ui/ToastState.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

namespace tavik {

class NativeCursor;
class BarSeek;
class FullscreenControl;
class KeyboardSeek;
class PlayerKeyMap;
class SettingsPanelActions;
struct PlayerKeyEvent;

// The state object of the player view: one instance owns one playback
// session from the moment the view is shown until it is closed. It creates,
// owns and releases the player and its video output, the player log, the
// media cache folder, the UI publisher with its notifiers, every timer and
// stream subscription, and the collaborators that hold the fields and the
// behaviour of each concern. They share one SessionContext.
//
// Where the session's fields live:
//  - identity and guards, the configuration, the viewer's session, the
//    pipeline, compatibility, the cache folder and the subscriptions: the
//    SessionContext;
//  - playing, buffering, completed, the display sleep guard, the pointer and
//    the cursor: PlaybackFlagsControl;
//  - the fallback and audio probes, video parameters and the active source:
//    ProbeState;
//  - the settings load of the start and the prefetched sources: the
//    OpeningSequence;
//  - the times' publication, the per-second tick, the next episode and the
//    watch history: PlaybackProgress;
//  - volume, speed, quality label, status message, last error, decode mode shown,
//    prompt dismissed, decode guide available and showing, enhancement and
//    frame interpolation, the danmaku look, outside comments on, intro skip,
//    fullscreen, controls visible, position and the resume offer: the UI
//    publisher's copies;
//  - mpv log repeats, audio recovery tries and the intro skip of each open:
//    PlayerEvents (the audio tries' count and timer in ProbeState, which every
//    open resets);
//  - the danmaku buckets, emission, minutes and renderer: the danmaku
//    pipeline (built above the session, handed in by its dependencies);
//  - the decode mode in force, the viewer's pending choice, the decode guide
//    and the hwdec watch: DecodePolicy;
//    the performance guard: PerfGuard; enhancement: PictureEnhancement;
//  - the viewer fields: their field group below;
//  - the log buffer, its write chain and flush timer: the PlayerLog.
//
// Main thread only. Every asynchronous step re-checks after each wait that
// the view is mounted, not disposed and its open key (or generation) is
// unchanged, and stops silently otherwise.
class PlayerViewState final : public QObject {
    Q_OBJECT
    // Made by initPlayer, before the view first reads it; kept until the
    // state object goes (disposed, it publishes nothing).
    Q_PROPERTY(tavik::PlayerUiNotifiers *notifiers READ notifiers CONSTANT FINAL)
public:
    explicit PlayerViewState(PlayerViewConfig config, SessionDependencies dependencies = {},
                             QObject *parent = nullptr);
    // Tears the session down when the view did not.
    ~PlayerViewState() override;

    // --- life cycle ---
    // Set-up, once, when the view is first shown.
    void initPlayer();
    // The view was rebuilt with `config`; handleViewUpdate follows with the
    // previous one.
    void updateConfiguration(PlayerViewConfig config);
    // Same episode (video, line and episode): nothing. Another: the watched
    // position of the old one is reported, then the new one is reopened.
    void handleViewUpdate(const PlayerViewConfig &previous);
    // Tear-down, once, when the view is removed. Waits for nothing.
    void disposePlayer();
    // Reopens the current request after an outside change.
    QCoro::Task<void> reopenPlayback();

    bool isPlayerActive() const { return m_context->isPlayerActive(); }

    // --- playback flags, display sleep and cursor ---
    bool updatePlaybackFlags(std::optional<bool> playing = std::nullopt,
                             std::optional<bool> buffering = std::nullopt,
                             std::optional<bool> completed = std::nullopt);
    void updateDisplaySleepGuard();
    void updateCursorHiding();
    void setPointerInPlayer(bool inside);
    // Shows or hides the controls (published), and re-applies the cursor rule.
    void setControlsVisible(bool visible);
    // Hides the controls 2.5 s from now while playing, not buffering, not
    // completed, the pointer off them and the danmaku input without focus.
    void scheduleControlsAutoHide();

    // --- probes ---
    void resetProbeState() { m_probe.resetProbeState(); }
    void resetVideoProbeCounters() { m_probe.resetVideoProbeCounters(); }

    // --- the player's UI state (each refused when the player is not active) ---
    bool updatePlayerUiState(const PlayerUiChange &change, bool rememberSpeed = true);
    bool updateToastState(const ToastChange &change);
    bool showPlayerToast(const QString &message, bool autoHide = true);
    bool showToastAndLog(const QString &message, bool autoHide = true);
    void showResumePrompt();
    void dismissResumePrompt();
    void publishPlaybackPosition(bool force);
    void appendPlayerLog(const QString &text) { m_context->appendPlayerLog(text); }

    // --- the viewer's choices (nothing while the player is not active) ---
    // The settings panel's decoding mode and the enhancement menu's mode.
    void applyDecodeMode(VideoDecodeMode mode);
    void applyEnhanceMode(EnhanceMode mode);
    // The quality menu's choice; only options with an address are played.
    // Saved as the preferred quality once the new source opened.
    void switchQuality(const QualityOption &option);
    // The manual intro skip ("立即跳过"), with the series' setting.
    void skipIntro();

    // A login or a refresh hands over the viewer's new session; a refresh
    // that completes after the view is gone is dropped.
    void setViewerSession(SessionPtr session);

    // --- what the session holds ---
    PlayerUiNotifiers *notifiers() const;
    const SessionContext &context() const { return *m_context; }
    const std::shared_ptr<SessionContext> &sharedContext() const { return m_context; }
    const PlayerViewConfig &configuration() const { return m_context->config; }
    bool compatibility() const { return m_context->compatibility; }
    ProbeState &probe() { return m_probe; }
    // Null before set-up.
    PlaybackFlagsControl *flags() const { return m_flags.get(); }
    PlaybackProgress &progress() { return *m_progress; }
    OpeningSequence &opening() { return *m_opening; }
    PlaybackRecovery &recovery() { return *m_recovery; }
    VideoFallback &fallback() { return *m_fallback; }
    PlayerEvents &playerEvents() { return *m_events; }
    QualitySwitch &quality() { return *m_quality; }
    // The video surface saw no first frame in time.
    void onFirstFrameTimeout() { m_fallback->onFirstFrameTimeout(); }
    DecodeFields &decode() { return m_decoding->fields(); }
    PerfGuardFields &perfGuard() { return m_perfGuard->fields(); }
    DecodePolicy &decoding() { return *m_decoding; }
    PerfGuard &perfGuardControl() { return *m_perfGuard; }
    PictureEnhancement &enhancement() { return *m_enhancement; }
    DanmakuFields &danmaku() { return m_danmaku->fields(); }
    SessionDanmaku &danmakuPipeline() { return *m_danmaku; }
    ViewerFields &viewer() { return m_viewer; }
    // Null before set-up.
    ViewerControls *controls() const { return m_controls.get(); }
    KeyboardSeek *keyboardSeek() const { return m_keyboardSeek.get(); }
    // Seeks from the seek bar; null before set-up.
    BarSeek *barSeek() const { return m_barSeek.get(); }
    // The "player-shortcuts" key handler; false before set-up.
    bool handlePlayerKey(const PlayerKeyEvent &event);
    // Speed and volume; null before set-up.
    ViewerAdjustments *adjustments() const { return m_adjustments.get(); }
    // Fullscreen and its guard; null before set-up.
    FullscreenControl *fullscreen() const { return m_fullscreen.get(); }

    // --- the window's events (for the player of the page on top only) ---
    void onWindowEnterFullScreen();
    void onWindowLeaveFullScreen();
    // The window gained the focus: the cursor rule applies again.
    void onWindowFocus();
    // The window lost it: a keyboard hold ends and the cursor shows again.
    void onWindowBlur();
    // The settings panel's intro skip and decode reminder; null before set-up.
    SettingsPanelActions *settingsPanel() const { return m_settingsPanel.get(); }

Q_SIGNALS:
    // The player and its video output were made anew (compatibility mode, a
    // decoding change): the video surface takes the new controller.
    void pipelineChanged();

private:
    void createPipeline(bool hardware, const QString &hwdec);
    void recreatePipeline(bool hardware, const QString &hwdec);
    void subscribePlayerStreams();
    // What the open sequence asks of the field groups at every open.
    void resetConcernsForOpen();
    void takeLoadedSettings(const PlayerSettings &settings);
    void reportSetUpFailure(const QString &message);

    // The session's parts, shared with its running coroutines; the members
    // below are the state object's names for them.
    std::shared_ptr<SessionParts> m_parts;
    SessionDependencies &m_deps;
    std::shared_ptr<SessionContext> &m_context;
    std::unique_ptr<OpeningSequence> &m_opening;
    std::shared_ptr<SessionHooks> &m_hooks;
    std::unique_ptr<PlaybackProgress> &m_progress;

    ProbeState &m_probe;
    std::unique_ptr<NativeCursor> &m_cursor;
    std::unique_ptr<PlaybackFlagsControl> &m_flags;
    std::unique_ptr<PlaybackRecovery> &m_recovery;
    std::unique_ptr<VideoFallback> &m_fallback;
    std::unique_ptr<PlayerEvents> &m_events;
    std::unique_ptr<QualitySwitch> &m_quality;
    std::unique_ptr<DecodePolicy> &m_decoding;
    std::unique_ptr<PerfGuard> &m_perfGuard;
    std::unique_ptr<PictureEnhancement> &m_enhancement;
    std::unique_ptr<SessionDanmaku> &m_danmaku;
    ViewerFields &m_viewer;
    std::unique_ptr<ViewerControls> &m_controls;
    std::unique_ptr<KeyboardSeek> &m_keyboardSeek;
    std::unique_ptr<PlayerKeyMap> &m_keyMap;
    std::unique_ptr<BarSeek> &m_barSeek;
    std::unique_ptr<ViewerAdjustments> &m_adjustments;
    std::unique_ptr<FullscreenControl> &m_fullscreen;
    std::unique_ptr<SettingsPanelActions> &m_settingsPanel;

    bool m_initialized = false;
    std::optional<QString> m_setUpError;
};

} // namespace tavik
