/*
 * Owns one playback session and drives it from set-up to tear-down. The constructor makes the
 * collaborators that can live on the shared context alone; initPlayer adds those that need the
 * log, the UI publisher or the window, builds the video pipeline and starts the opening. After
 * that, calls from the view are checked and forwarded, a changed play request runs reopenPlayback,
 * and a decoder change swaps the pipeline in the context through recreatePipeline. Collaborators
 * find each other through plain pointers in the context, while m_parts owns them. disposePlayer
 * does its work once and ends the session.
 */
#include "playback/session/PlayerViewState.h"

#include "playback/log/PlayerLog.h"
#include "playback/log/UrlRedaction.h"
#include "playback/media/MediaCache.h"
#include "playback/media/MediaPlayerFactory.h"
#include "playback/session/CompatibilityDecoding.h"
#include "playback/session/BarSeek.h"
#include "playback/session/FullscreenControl.h"
#include "playback/session/KeyboardSeek.h"
#include "playback/session/PlayerCalls.h"
#include "playback/session/PlayerKeyMap.h"
#include "playback/session/SessionStreams.h"
#include "playback/session/SettingsPanelActions.h"
#include "settings/SettingsStore.h"
#include "playback/ui/NativeCursor.h"
#include "playback/ui/PlayerUiPublisher.h"

namespace tavik {

namespace {

// A pipeline switch asked for outside any other change: in a turn of its own.
QCoro::Task<void> switchPipelineInTurn(std::weak_ptr<SessionContext> weak, bool hardware, QString hwdec,
                                       QString reason)
{
    const SessionHold keep(weak);
    auto waiting = takePipelineTurn(weak);
    // The turn stays in this local until the switch has been awaited, so it covers the whole
    // switch and not just its start. Without a turn, or with the session gone, the request is
    // dropped.
    const std::optional<PipelineQueue::Turn> turn = co_await waiting;
    const auto context = liveSession(weak);
    if (!turn || !context)
        co_return;
    auto switching = context->fallback->switchVideoPipeline(hardware, hwdec, reason);
    co_await switching;
}

} // namespace

// The collaborator members are references into m_parts, so m_parts has to be declared before them
// in the class: members are initialised in declaration order, whatever the order written here.
PlayerViewState::PlayerViewState(PlayerViewConfig config, SessionDependencies dependencies, QObject *parent)
    : QObject(parent), m_parts(std::make_shared<SessionParts>(dependencies.withDefaults())), m_deps(m_parts->deps),
      m_context(m_parts->context), m_opening(m_parts->opening), m_hooks(m_parts->hooks),
      m_progress(m_parts->progress), m_probe(m_parts->probe), m_cursor(m_parts->cursor), m_flags(m_parts->flags),
      m_recovery(m_parts->recovery), m_fallback(m_parts->fallback), m_events(m_parts->events),
      m_quality(m_parts->quality), m_decoding(m_parts->decoding), m_perfGuard(m_parts->perfGuard),
      m_enhancement(m_parts->enhancement), m_danmaku(m_parts->danmaku), m_viewer(m_parts->viewer),
      m_controls(m_parts->controls), m_keyboardSeek(m_parts->keyboardSeek), m_keyMap(m_parts->keyMap),
      m_barSeek(m_parts->barSeek), m_adjustments(m_parts->adjustments), m_fullscreen(m_parts->fullscreen),
      m_settingsPanel(m_parts->settingsPanel)
{
    // The one lifetime rule of the session: every collaborator made here (and
    // in initPlayer) lives in m_parts, and every coroutine of the session
    // takes a SessionHold before its first wait. A coroutine therefore never
    // resumes on freed memory, even when this object is destroyed while it
    // waits; after each wait it asks its SessionGuard whether its result is
    // still wanted, and stops when not. This object itself is not part of the
    // parts: what is stored for the collaborators to call back into it goes
    // through a QPointer.
    m_context->parts = m_parts;
    const QPointer<PlayerViewState> self(this);
    m_context->config = std::move(config);
    m_context->viewerSession = m_deps.currentViewerSession();
    m_context->resolvePlaySource = m_deps.resolvePlaySource;
    m_context->loadPreferredQuality = m_deps.loadPreferredQuality;
    m_context->needsCompatibilityDecoding = m_deps.needsCompatibilityDecoding;
    m_context->probe = &m_probe;
    m_hooks = m_deps.hooks;
    m_context->hooks = m_hooks.get();
    m_progress = std::make_unique<PlaybackProgress>(m_context, m_deps.reportWatchProgress);
    m_context->progress = m_progress.get();
    m_recovery = std::make_unique<PlaybackRecovery>(m_context);
    m_context->recovery = m_recovery.get();
    m_fallback = std::make_unique<VideoFallback>(m_context);
    m_context->fallback = m_fallback.get();
    // The callback is stored in the context it points to, so it holds a weak pointer; a shared one
    // would form a cycle and the context would never be freed.
    m_context->switchVideoPipeline = [weak = std::weak_ptr<SessionContext>(m_context)](bool hardware, QString hwdec,
                                                                                        QString reason) {
        return switchPipelineInTurn(weak, hardware, std::move(hwdec), std::move(reason));
    };
    m_events = std::make_unique<PlayerEvents>(m_context, m_viewer);
    m_context->events = m_events.get();
    m_quality = std::make_unique<QualitySwitch>(m_context, this, m_deps.refreshViewerSession,
                                                m_deps.savePreferredQuality);
    m_context->quality = m_quality.get();
    m_decoding = std::make_unique<DecodePolicy>(m_context);
    m_context->decoding = m_decoding.get();
    m_perfGuard = std::make_unique<PerfGuard>(m_context);
    m_context->perfGuard = m_perfGuard.get();
    m_enhancement = std::make_unique<PictureEnhancement>(m_context);
    m_context->enhancement = m_enhancement.get();
    m_context->recreatePipeline = [self](bool hardware, QString hwdec) {
        if (self)
            self->recreatePipeline(hardware, hwdec);
    };
    m_context->scheduleControlsAutoHide = [self] {
        if (self)
            self->scheduleControlsAutoHide();
    };
    m_context->resetConcernsForOpen = [self] {
        if (self)
            self->resetConcernsForOpen();
    };
    m_context->settingsApplied = [self](const PlayerSettings &settings) {
        if (self)
            self->takeLoadedSettings(settings);
    };
    // Both come last because their factories receive the context, which by now points to the
    // collaborators made above. The log and the UI publisher are still unset until initPlayer.
    m_opening = m_deps.openingSequence(m_context);
    m_danmaku = m_deps.danmaku(m_context);
    m_context->danmaku = m_danmaku.get();
}

// Covers a view destroyed without a disposePlayer call. A view that never ran initPlayer is
// skipped, since the tear-down uses objects that only initPlayer makes.
PlayerViewState::~PlayerViewState()
{
    if (m_initialized && !m_context->disposed)
        disposePlayer();
}

void PlayerViewState::initPlayer()
{
    if (m_initialized)
        return;
    m_initialized = true;
    SessionContext &ctx = *m_context;
    ctx.mounted = true;

    // A failing engine does not end the set-up. The text is kept in m_setUpError while the log, UI
    // publisher and controls are still made, because reportSetUpFailure needs them to tell the
    // viewer.
    try {
        m_deps.ensureMediaEngine();
    } catch (const std::exception &e) {
        m_setUpError = redactedErrorText(e);
    }
    ctx.log = std::make_unique<PlayerLog>(m_deps.playerLogFile());
    try {
        ctx.mediaCacheDir = m_deps.prepareMediaCacheDir();
    } catch (const std::exception &e) {
        // Without a cache folder libmpv keeps its cache in memory only.
        qWarning("media cache folder unavailable: %s", e.what());
    }
    // The publisher is owned by the context, so a plain pointer back is enough, and a shared one
    // would keep the context alive for ever.
    SessionContext *raw = m_context.get();
    ctx.ui = std::make_unique<PlayerUiPublisher>([raw] { return raw->isPlayerActive(); }, ctx.log.get());
    m_cursor = std::make_unique<NativeCursor>(ctx.log.get());
    // The shared pointer is copied into the callbacks below, so the hooks live at least as long as
    // the callbacks do.
    const std::shared_ptr<SessionHooks> hooks = m_hooks;
    m_fullscreen = std::make_unique<FullscreenControl>(
        m_context, m_viewer,
        FullscreenHost{m_deps.window, m_deps.fullscreenChannel.get(),
                       [hooks](bool on) { hooks->setPanelFullscreen(on); },
                       [hooks] { hooks->focusPlayerShortcutsAfterNextFrame(); }});
    // The host program shows and hides the system cursor.
    m_cursor->setHandler([fullscreen = m_fullscreen.get()](bool visible) {
        startIgnoringFailure(fullscreen->setNativeCursorVisible(visible));
    });
    m_flags = std::make_unique<PlaybackFlagsControl>(ctx, m_deps.displayWakeLock(), *m_cursor);
    ctx.flags = m_flags.get();
    // The order from here matters: the keyboard seek takes a reference to the controls, and the
    // key map dereferences four of these pointers, so each must be set before it is used.
    m_controls = std::make_unique<ViewerControls>(m_context, m_viewer, m_decoding->fields(), m_hooks);
    m_adjustments = std::make_unique<ViewerAdjustments>(m_context, m_viewer, m_deps.savePlaybackSpeed,
                                                        m_deps.saveVolume);
    m_keyboardSeek = std::make_unique<KeyboardSeek>(m_context, m_viewer, *m_controls);
    m_keyMap = std::make_unique<PlayerKeyMap>(*m_controls, *m_adjustments, *m_keyboardSeek, *m_fullscreen);
    m_barSeek = std::make_unique<BarSeek>(m_context);
    m_settingsPanel = std::make_unique<SettingsPanelActions>(m_context, m_decoding->fields(), *m_events);
    ctx.log->resetPlayerLog();
    ctx.appendPlayerLog(QStringLiteral("BOOT norrow"));

    const SettingsStore &store = SettingsStore::instance();
    ctx.compatibility = compatibilityAtSetUp(store.cachedVideoCompatibilityMode(),
                                             store.cachedVideoDecodeMode(), m_deps.needsCompatibilityDecoding);
    // Compatibility mode asks for hardware false with "auto-copy", the normal mode for hardware
    // true with "auto-safe". After an engine failure no pipeline is built, which leaves the player
    // null for the checks that follow.
    if (!m_setUpError)
        createPipeline(!ctx.compatibility,
                       ctx.compatibility ? QStringLiteral("auto-copy") : QStringLiteral("auto-safe"));
    m_fallback->attachVideoOutputListeners(ctx.pipeline.videoController.get());
    m_hooks->videoOutputChanged();

    m_hooks->addWindowListener(*this);
    m_hooks->listenDanmakuInputFocus();
    // The handlers are subscribed before startPlayback below, so the events of the first open
    // already reach them.
    if (ctx.pipeline.player)
        subscribePlayerStreams();
    m_hooks->focusPlayerShortcutsAfterNextFrame();

    // Catches failures of the engine as well as of createPipeline. The opening is not started, but
    // the view stays initialised and is torn down like any other.
    if (m_setUpError) {
        reportSetUpFailure(*m_setUpError);
        return;
    }
    startIgnoringFailure(m_opening->startPlayback());
}

// Puts a new pipeline into the context without disposing the one it replaces, so a caller that
// replaces one must keep a copy first. Errors are not thrown on but stored in m_setUpError. When
// createVideoPipeline throws, the assignment never happens: the context keeps its former player
// and controller, and just hardware and hwdec take the requested values.
void PlayerViewState::createPipeline(bool hardware, const QString &hwdec)
{
    SessionContext &ctx = *m_context;
    media::MediaPlayerFactory &factory =
        m_deps.playerFactory ? *m_deps.playerFactory : media::MediaPlayerFactory::instance();
    try {
        ctx.pipeline = media::createVideoPipeline(factory, hardware, hwdec, ctx.playerLogFn());
        // Passed on at creation, so a player made in the middle of a session starts with the
        // current covered state.
        if (ctx.pipeline.player)
            ctx.pipeline.player->holdPaused(ctx.covered);
    } catch (const std::exception &e) {
        m_setUpError = redactedErrorText(e);
        ctx.pipeline.hardware = hardware;
        ctx.pipeline.hwdec = hwdec;
    }
}

// Needs a player, which both callers check for. The stream handlers get the context, and the
// subscriptions are kept there so that recreatePipeline and disposePlayer can cancel them.
void PlayerViewState::subscribePlayerStreams()
{
    SessionContext &ctx = *m_context;
    m_decoding->watchHwdecCurrent(ctx.pipeline.player);
    startIgnoringFailure(
        media::observeHwdecCurrent(ctx.pipeline.player, ctx.pipeline.videoController, ctx.playerLogFn()));
    ctx.streamSubscriptions = ctx.pipeline.player->streams().subscribe(this, plainStreamHandlers(m_context));
}

// Swaps the pipeline in a strict order: cancel the old subscriptions, build and subscribe the new
// player, let the view move to the new controller, and only then dispose the old pair. Disposing
// earlier would leave the view's surface on a dead controller.
void PlayerViewState::recreatePipeline(bool hardware, const QString &hwdec)
{
    SessionContext &ctx = *m_context;
    std::vector<media::StreamSubscription> subscriptions = std::move(ctx.streamSubscriptions);
    // A moved-from vector has no guaranteed content, so it is cleared explicitly.
    ctx.streamSubscriptions.clear();
    for (media::StreamSubscription &subscription : subscriptions)
        subscription.cancel();
    // Copied before createPipeline overwrites the context's pipeline; afterwards this is the way
    // to reach the old player and controller.
    const media::VideoPipeline old = ctx.pipeline;
    createPipeline(hardware, hwdec);
    if (ctx.pipeline.player && ctx.pipeline.player != old.player) {
        // Until the reopen's file starts, the new player has nothing of the
        // open to report (its idle "not buffering" least of all).
        ctx.pipeline.player->streams().expectNewFile();
        subscribePlayerStreams();
    }
    Q_EMIT pipelineChanged();
    // The view's surface follows the new controller.
    m_hooks->videoOutputChanged();
    // The comparisons matter when creation failed: the context then still holds the old objects,
    // and they must not be disposed while in use.
    if (old.videoController && old.videoController != ctx.pipeline.videoController)
        old.videoController->dispose();
    if (old.player && old.player != ctx.pipeline.player)
        old.player->dispose();
}

void PlayerViewState::resetConcernsForOpen()
{
    m_recovery->resetForOpen();
    m_events->resetForOpen();
    // A guide timer started for the previous open must not fire in the new one. Only the timer is
    // cancelled here; decodeGuideShownOnce is left as it is.
    m_decoding->fields().decodeGuideTimer.cancel();
}

void PlayerViewState::takeLoadedSettings(const PlayerSettings &settings)
{
    m_decoding->fields().decodeGuideShownOnce = settings.decodeGuideShownOnce;
    // A volume of 0.5 or less counts as silent and does not replace the remembered one: a stored 0
    // leaves lastAudibleVolume alone, a stored 60 overwrites it.
    if (settings.volume > 0.5)
        m_viewer.lastAudibleVolume = settings.volume;
}

void PlayerViewState::reportSetUpFailure(const QString &message)
{
    appendPlayerLog(QStringLiteral("PLAYER_INIT_ERROR ") + message);
    updatePlayerUiState({.playbackError = ErrorChange::to(message)});
    showPlayerToast(QStringLiteral("播放器初始化失败：") + message, false);
    // Only buffering is given a value: nothing is being opened, so the view must not go on showing
    // a wait.
    updatePlaybackFlags(std::nullopt, false, std::nullopt);
}

void PlayerViewState::updateConfiguration(PlayerViewConfig config)
{
    // The new configuration is in place before the comparison, because reopenPlayback reads the
    // request from the context. The old one is still needed to detect the change and to save its
    // history.
    PlayerViewConfig previous = std::exchange(m_context->config, std::move(config));
    handleViewUpdate(previous);
}

void PlayerViewState::handleViewUpdate(const PlayerViewConfig &previous)
{
    if (!isPlayerActive())
        return;
    // Requests with equal keys count as the same playback, so other configuration changes take
    // effect without interrupting the file.
    if (playRequestKey(previous.request) == playRequestKey(m_context->config.request))
        return;
    // The old request is passed explicitly since the context already holds the new one; without it
    // the watched position would be booked on the wrong part. It must also happen before the
    // reopen starts resetting state.
    if (previous.request)
        m_progress->flushWatchHistory(QStringLiteral("part-switch"), previous.request);
    startIgnoringFailure(reopenPlayback());
}

// Opens the context's current request on the existing player. A QCoro task runs at once up to its
// first wait, so the resets and the pause request are done before handleViewUpdate returns;
// loading the settings, applying the source options and opening follow in later steps.
QCoro::Task<void> PlayerViewState::reopenPlayback()
{
    const SessionHold keep(m_context);
    SessionContext &ctx = *m_context;
    // Raised before the guard is taken, so a newer reopen invalidates older ones. With two quick
    // part changes from generation 4, the first guard belongs to 5 and the second to 6; when the
    // first resumes, its guard no longer holds and it stops.
    ++ctx.generation;
    const SessionGuard guard = SessionGuard::forGeneration(m_context);
    // Fetched before the first wait, because this view may be gone afterwards. The object itself
    // is kept alive by the session hold.
    OpeningSequence *opening = m_opening.get();
    ctx.reopenPending = true;
    // Counted up before the key is built, so the key carries the number of this open and not of
    // the previous one.
    ++ctx.openSequenceNumber;
    ctx.openKey = reopenPendingKey(ctx.request(), ctx.openSequenceNumber);
    m_recovery->resetForOpen();
    resetProbeState();
    m_progress->holdForReopen();
    // Silences the old file while the new source is still being prepared; the result is not
    // awaited.
    if (ctx.pipeline.player)
        startIgnoringFailure(ctx.pipeline.player->pause());

    auto awaitSettingsLoadTask = opening->awaitSettingsLoad();
    co_await awaitSettingsLoadTask;
    if (!guard.holds())
        co_return;
    // From here on the context is reached through the guard and no longer through members of this
    // view, which may have been destroyed during the wait.
    SessionContext &current = guard.context();
    // A view whose player could not be made has said so; there is nothing to open.
    if (!current.pipeline.player)
        co_return;
    auto applySessionSourceOptionsTask = applySessionSourceOptions(guard.contextPtr());
    co_await applySessionSourceOptionsTask;
    if (!guard.holds())
        co_return;
    auto openPlaybackTask = opening->openPlayback();
    co_await openPlaybackTask;
}

// Ends the session in order: callbacks and timers first, then the UI and log, and the controller
// and player last, so that nothing still running reaches an object already disposed. It needs the
// objects made by initPlayer, hence the check at the top.
void PlayerViewState::disposePlayer()
{
    if (!m_initialized || m_context->disposed)
        return;
    SessionContext &ctx = *m_context;
    // Set before the first step, so a second call returns at once and the destructor does not
    // repeat the work.
    ctx.disposed = true;
    m_fallback->detachVideoOutputListeners();
    m_flags->releaseDisplaySleepGuard();
    m_viewer.keyboardHold.clearPendingKeyboardSeek();
    m_viewer.keyboardHold.clearKeyboardHoldState();
    m_barSeek->cancel();
    m_probe.cancelTimers();
    m_recovery->dispose();
    m_perfGuard->dispose();
    m_decoding->dispose();
    m_viewer.speedRetryTimer.cancel();
    m_progress->dispose();
    // Cancelled before the player is disposed, so events from its shutdown do not reach the
    // handlers.
    for (media::StreamSubscription &subscription : ctx.streamSubscriptions)
        subscription.cancel();
    ctx.streamSubscriptions.clear();
    m_hooks->cancelDanmakuEmissions();
    m_danmaku->dispose();
    m_hooks->disposeInputs();
    m_viewer.controlsHideTimer.cancel();
    m_cursor->restoreCursorVisible();
    // The toast, resume prompt and position publication timers.
    ctx.ui->cancelTimers();
    m_viewer.volumeDebounceTimer.cancel();
    // The pending timed flush is replaced by a direct one, so lines still waiting for the timer
    // are written.
    ctx.log->cancelFlushTimer();
    ctx.log->flushPlayerLog();
    m_fullscreen->cancelFullscreenGuard();
    // Comes after the publisher's timers were cancelled, since one firing later would publish to
    // disposed notifiers.
    ctx.ui->disposePlayerUiNotifiers();
    m_hooks->removeWindowListener(*this);
    m_opening->dispose();
    // Controller before player, as in recreatePipeline. Either can be null after a failed set-up.
    if (ctx.pipeline.videoController)
        ctx.pipeline.videoController->dispose();
    if (ctx.pipeline.player)
        ctx.pipeline.player->dispose();
    ctx.mounted = false;
}

bool PlayerViewState::updatePlaybackFlags(std::optional<bool> playing, std::optional<bool> buffering,
                                          std::optional<bool> completed)
{
    const bool updated = m_flags && m_flags->updatePlaybackFlags(playing, buffering, completed);
    // This tests whether a value was passed, not whether it is true: a change to buffering false
    // also syncs the danmaku, while a change of completed alone does not.
    if (updated && (playing || buffering))
        m_danmaku->syncWithPlayback();
    return updated;
}

void PlayerViewState::updateDisplaySleepGuard()
{
    // m_flags is null until initPlayer, so an earlier call does nothing; the other forwarding
    // methods that test their member follow the same rule.
    if (m_flags)
        m_flags->updateDisplaySleepGuard();
}

void PlayerViewState::updateCursorHiding()
{
    if (m_flags)
        m_flags->updateCursorHiding();
}

void PlayerViewState::setPointerInPlayer(bool inside)
{
    if (m_flags && isPlayerActive())
        m_flags->setPointerInPlayer(inside);
}

void PlayerViewState::scheduleControlsAutoHide()
{
    if (m_controls)
        m_controls->scheduleControlsAutoHide();
}

void PlayerViewState::setControlsVisible(bool visible)
{
    if (!isPlayerActive())
        return;
    m_context->ui->setControlsVisible(visible);
    updateCursorHiding();
}

void PlayerViewState::onWindowEnterFullScreen()
{
    if (m_fullscreen)
        m_fullscreen->onWindowEnterFullScreen();
}

void PlayerViewState::onWindowLeaveFullScreen()
{
    if (m_fullscreen)
        m_fullscreen->onWindowLeaveFullScreen();
}

void PlayerViewState::onWindowFocus()
{
    if (isPlayerActive())
        updateCursorHiding();
}

void PlayerViewState::onWindowBlur()
{
    if (!isPlayerActive() || !m_controls)
        return;
    // The lambda captures nothing on purpose. Parameters are copied into the coroutine's frame,
    // whereas captures would live in the lambda object, which is gone when this method returns and
    // the coroutine may still be waiting.
    auto blur = [](ViewerControls *controls, NativeCursor *cursor, SessionGuard guard) -> QCoro::Task<void> {
        const SessionHold keep(guard);
        auto cancelKeyboardHoldTask = controls->cancelKeyboardHold(true);
        co_await cancelKeyboardHoldTask;
        // The tear-down shows the cursor itself.
        if (guard.holds())
            cursor->restoreCursorVisible();
    };
    startIgnoringFailure(blur(m_controls.get(), m_cursor.get(), SessionGuard::active(m_context)));
}

bool PlayerViewState::handlePlayerKey(const PlayerKeyEvent &event)
{
    // A false result lets the key go on to the enclosing handlers, which is also what happens
    // before set-up and after the end of the session.
    return m_keyMap && isPlayerActive() && m_keyMap->handlePlayerKey(event);
}

bool PlayerViewState::updatePlayerUiState(const PlayerUiChange &change, bool rememberSpeed)
{
    return m_context->ui && m_context->ui->updatePlayerUiState(change, rememberSpeed);
}

bool PlayerViewState::updateToastState(const ToastChange &change)
{
    return m_context->ui && m_context->ui->updateToastState(change);
}

bool PlayerViewState::showPlayerToast(const QString &message, bool autoHide)
{
    return m_context->ui && m_context->ui->showPlayerToast(message, autoHide);
}

bool PlayerViewState::showToastAndLog(const QString &message, bool autoHide)
{
    return m_context->ui && m_context->ui->showToastAndLog(message, autoHide);
}

void PlayerViewState::showResumePrompt()
{
    if (m_context->ui)
        m_context->ui->showResumePrompt();
}

void PlayerViewState::dismissResumePrompt()
{
    if (m_context->ui)
        m_context->ui->dismissResumePrompt();
}

void PlayerViewState::publishPlaybackPosition(bool force)
{
    if (m_context->ui && isPlayerActive())
        m_context->ui->publishPlaybackPosition(force);
}

void PlayerViewState::switchQuality(const QualityOption &option)
{
    // An option without a URL gives nothing to open and is ignored silently.
    if (isPlayerActive() && !option.url.isEmpty())
        startIgnoringFailure(m_quality->switchQuality(option, true));
}

void PlayerViewState::applyDecodeMode(VideoDecodeMode mode)
{
    if (isPlayerActive())
        startIgnoringFailure(m_decoding->applyDecodeMode(mode));
}

void PlayerViewState::applyEnhanceMode(EnhanceMode mode)
{
    if (isPlayerActive())
        startIgnoringFailure(m_enhancement->applyEnhanceMode(mode));
}

void PlayerViewState::skipIntro()
{
    if (isPlayerActive() && m_settingsPanel)
        startIgnoringFailure(m_settingsPanel->skipIntroNow());
}

void PlayerViewState::setViewerSession(SessionPtr session)
{
    // A null session leaves the current one in place. The test is for disposed and not for an
    // active player, so a session can also be set before initPlayer.
    if (!session || m_context->disposed)
        return;
    m_context->viewerSession = std::move(session);
}

PlayerUiNotifiers *PlayerViewState::notifiers() const
{
    // Null until initPlayer has made the publisher, so callers have to check the result.
    return m_context->ui ? m_context->ui->notifiers() : nullptr;
}

} // namespace tavik
