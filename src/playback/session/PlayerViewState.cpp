#include "playback/session/PlayerViewState.h"

#include "playback/log/PlayerLog.h"
#include "playback/log/UrlRedaction.h"
#include "playback/media/MediaCache.h"
#include "playback/media/MediaPlayerFactory.h"
#include "playback/session/CompatibilityDecoding.h"
#include "settings/SettingsStore.h"
#include "playback/ui/NativeCursor.h"
#include "playback/ui/PlayerUiPublisher.h"

namespace tavik {

PlayerViewState::PlayerViewState(PlayerViewConfig config, SessionDependencies dependencies, QObject *parent)
    : QObject(parent), m_deps(dependencies.withDefaults()), m_context(std::make_shared<SessionContext>())
{
    m_context->config = std::move(config);
    m_context->viewerSession = m_deps.currentViewerSession();
    m_context->resolvePlaySource = m_deps.resolvePlaySource;
    m_context->probe = &m_probe;
    m_hooks = m_deps.hooks;
    m_opening = m_deps.openingSequence(m_context);
}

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
    SessionContext *raw = m_context.get();
    ctx.ui = std::make_unique<PlayerUiPublisher>([raw] { return raw->isPlayerActive(); }, ctx.log.get());
    m_cursor = std::make_unique<NativeCursor>(ctx.log.get());
    m_flags = std::make_unique<PlaybackFlagsControl>(ctx, m_deps.displayWakeLock(), *m_cursor);
    ctx.flags = m_flags.get();
    m_controls = std::make_unique<ViewerControls>(m_context, m_viewer, m_decode, m_hooks);
    ctx.log->resetPlayerLog();
    ctx.appendPlayerLog(QStringLiteral("BOOT norrow"));

    const SettingsStore &store = SettingsStore::instance();
    ctx.compatibility = compatibilityAtSetUp(store.cachedVideoCompatibilityMode(),
                                             store.cachedVideoDecodeMode(), m_deps.needsCompatibilityDecoding);
    if (!m_setUpError)
        createPipeline();
    m_hooks->videoOutputChanged();

    m_hooks->addWindowListener(*this);
    m_hooks->listenDanmakuInputFocus();
    if (ctx.pipeline.player)
        subscribePlayerStreams();
    m_hooks->focusPlayerShortcutsAfterNextFrame();

    if (m_setUpError) {
        reportSetUpFailure(*m_setUpError);
        return;
    }
    startIgnoringFailure(m_opening->startPlayback());
}

void PlayerViewState::createPipeline()
{
    SessionContext &ctx = *m_context;
    const bool hardware = !ctx.compatibility;
    const QString hwdec = ctx.compatibility ? QStringLiteral("auto-copy") : QStringLiteral("auto-safe");
    media::MediaPlayerFactory &factory =
        m_deps.playerFactory ? *m_deps.playerFactory : media::MediaPlayerFactory::instance();
    try {
        ctx.pipeline = media::createVideoPipeline(factory, hardware, hwdec, ctx.playerLogFn());
    } catch (const std::exception &e) {
        m_setUpError = redactedErrorText(e);
        ctx.pipeline.hardware = hardware;
        ctx.pipeline.hwdec = hwdec;
    }
}

void PlayerViewState::subscribePlayerStreams()
{
    SessionContext &ctx = *m_context;
    media::PlayerStreamHandlers handlers;
    handlers.playing = [this](bool v) { updatePlaybackFlags(v, std::nullopt, std::nullopt); };
    handlers.buffering = [this](bool v) { updatePlaybackFlags(std::nullopt, v, std::nullopt); };
    handlers.completed = [this](bool v) { updatePlaybackFlags(std::nullopt, std::nullopt, v); };
    using Time = std::optional<std::chrono::microseconds>;
    const auto storeTimes = [this](Time position, Time duration, Time buffered) {
        if (!isPlayerActive())
            return;
        m_context->ui->storePlaybackTimes(position, duration, buffered);
        m_context->ui->publishPlaybackPosition(false);
    };
    handlers.position = [storeTimes](std::chrono::microseconds v) { storeTimes(v, std::nullopt, std::nullopt); };
    handlers.duration = [storeTimes](std::chrono::microseconds v) { storeTimes(std::nullopt, v, std::nullopt); };
    handlers.buffered = [storeTimes](std::chrono::microseconds v) { storeTimes(std::nullopt, std::nullopt, v); };
    m_controls->addStreamHandlers(handlers);
    m_hooks->addStreamHandlers(handlers);
    ctx.streamSubscriptions = ctx.pipeline.player->streams().subscribe(this, handlers);
}

void PlayerViewState::reportSetUpFailure(const QString &message)
{
    appendPlayerLog(QStringLiteral("PLAYER_INIT_ERROR ") + message);
    updatePlayerUiState({.playbackError = ErrorChange::to(message)});
    showPlayerToast(QStringLiteral("播放器初始化失败：") + message, false);
    updatePlaybackFlags(std::nullopt, false, std::nullopt);
}

void PlayerViewState::updateConfiguration(PlayerViewConfig config)
{
    PlayerViewConfig previous = std::exchange(m_context->config, std::move(config));
    handleViewUpdate(previous);
}

void PlayerViewState::handleViewUpdate(const PlayerViewConfig &previous)
{
    if (!isPlayerActive())
        return;
    if (playRequestKey(previous.request) == playRequestKey(m_context->config.request))
        return;
    if (previous.request)
        m_hooks->flushWatchHistory(QStringLiteral("part-switch"), previous.request);
    startIgnoringFailure(reopenPlayback());
}

QCoro::Task<void> PlayerViewState::reopenPlayback()
{
    SessionContext &ctx = *m_context;
    ++ctx.generation;
    const SessionGuard guard = SessionGuard::forGeneration(m_context);
    ctx.reopenPending = true;
    ++ctx.openSequenceNumber;
    ctx.openKey = reopenPendingKey(ctx.request(), ctx.openSequenceNumber);
    m_recovery.retryRunning = false;
    resetProbeState();
    m_recovery.autoNextAsked = true;
    m_recovery.historyFlushTimer.cancel();
    if (ctx.pipeline.player)
        startIgnoringFailure(ctx.pipeline.player->pause());

    auto settingsLoad = m_opening->awaitSettingsLoad();
    co_await settingsLoad;
    if (!guard.holds())
        co_return;
    SessionContext &current = guard.context();
    // A view whose player could not be made has said so; there is nothing to open.
    if (!current.pipeline.player)
        co_return;
    media::DirectSourceContext options;
    options.cacheDir = current.mediaCacheDir;
    options.cacheBudgetBytes = media::mediaCacheBudget();
    options.compatibility = current.compatibility;
    options.hardware = current.pipeline.hardware;
    options.hwdec = current.pipeline.hwdec;
    auto apply = media::applyDirectSourceOptions(current.pipeline.player, current.pipeline.videoController,
                                                 options, current.playerLogFn());
    co_await apply;
    if (!guard.holds())
        co_return;
    // The guard held: this state object is still the one that started.
    auto open = m_opening->openPlayback();
    co_await open;
}

void PlayerViewState::disposePlayer()
{
    if (!m_initialized || m_context->disposed)
        return;
    SessionContext &ctx = *m_context;
    ctx.disposed = true;
    m_hooks->detachVideoOutputListeners();
    m_flags->releaseDisplaySleepGuard();
    m_viewer.keyboardHold.clearPendingKeyboardSeek();
    m_viewer.keyboardHold.clearKeyboardHoldState();
    m_perf.perfStartTimer.cancel();
    m_probe.cancelTimers();
    m_recovery.stallTimer.cancel();
    m_recovery.openTimeoutTimer.cancel();
    m_hooks->stopPerfGuard();
    m_hooks->cancelHwdecCheck();
    m_viewer.speedRetryTimer.cancel();
    m_hooks->flushWatchHistory(QStringLiteral("dispose"), ctx.request());
    for (media::StreamSubscription &subscription : ctx.streamSubscriptions)
        subscription.cancel();
    ctx.streamSubscriptions.clear();
    m_hooks->cancelDanmakuEmissions();
    m_danmaku.danmakuPauseTimer.cancel();
    m_hooks->disposeInputs();
    m_viewer.controlsHideTimer.cancel();
    m_cursor->restoreCursorVisible();
    m_recovery.historyFlushTimer.cancel();
    // The toast, resume prompt and position publication timers.
    ctx.ui->cancelTimers();
    m_decode.decodeGuideTimer.cancel();
    m_viewer.volumeDebounceTimer.cancel();
    ctx.log->cancelFlushTimer();
    ctx.log->flushPlayerLog();
    m_viewer.fullscreenGuard.cancelFullscreenGuard();
    ctx.ui->disposePlayerUiNotifiers();
    m_hooks->removeWindowListener(*this);
    if (ctx.pipeline.videoController)
        ctx.pipeline.videoController->dispose();
    if (ctx.pipeline.player)
        ctx.pipeline.player->dispose();
    ctx.mounted = false;
}

bool PlayerViewState::updatePlaybackFlags(std::optional<bool> playing, std::optional<bool> buffering,
                                          std::optional<bool> completed)
{
    return m_flags && m_flags->updatePlaybackFlags(playing, buffering, completed);
}

void PlayerViewState::updateDisplaySleepGuard()
{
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

void PlayerViewState::setControlsVisible(bool visible)
{
    if (!isPlayerActive())
        return;
    m_context->ui->setControlsVisible(visible);
    updateCursorHiding();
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

void PlayerViewState::setViewerSession(SessionPtr session)
{
    if (!session || m_context->disposed)
        return;
    m_context->viewerSession = std::move(session);
}

PlayerUiNotifiers *PlayerViewState::notifiers() const
{
    return m_context->ui ? m_context->ui->notifiers() : nullptr;
}

} // namespace tavik
