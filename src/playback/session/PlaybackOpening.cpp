/*
 * Takes an episode from its request to a running player: it looks up the source, waits for the
 * pipeline's turn, opens the file, then applies preferences and enhancement. The lookup may start
 * early, beside the settings load, and its result is then handed to the open that asks for the
 * same episode. The session is held weakly and can end or move to another episode during a wait,
 * so a guard tied to the run or the open is checked between the steps, and a stale open stops
 * silently. A failure of the current open is shown, logged and followed by stopping the player.
 */
#include "playback/session/PlaybackOpening.h"
#include "playback/session/SessionContext.h"

#include "playback/log/LogValues.h"
#include "playback/log/UrlRedaction.h"
#include "playback/media/MediaPlayer.h"
#include "playback/media/MpvNames.h"
#include "playback/media/PlayerStreams.h"
#include "playback/session/DecodePolicy.h"
#include "playback/session/PerfGuard.h"
#include "playback/session/PictureEnhancement.h"
#include "playback/session/PlaybackFlagsControl.h"
#include "playback/session/PlaybackProgress.h"
#include "playback/session/PlaybackRecovery.h"
#include "playback/session/PlayerCalls.h"
#include "playback/session/ProbeState.h"
#include "playback/session/SessionDanmaku.h"
#include "playback/session/SessionHooks.h"
#include "playback/session/VideoFallback.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "time/Clock.h"

namespace tavik {

using namespace std::chrono_literals;

namespace {

// Expects a start taken from the same monotonic clock; a wall clock time would give a meaningless
// figure.
QString elapsedMs(std::chrono::microseconds since)
{
    return QString::number(wholeMs(Clock::instance().monotonic() - since));
}

// Moves the outcome, value or exception, into the completion. The lookup can thus run with nobody
// waiting, and its failure is thrown again only at whoever takes the result.
QCoro::Task<void> settle(std::shared_ptr<bridge::SharedCompletion<ResolvedSource>> completion,
                         QCoro::Task<ResolvedSource> resolving)
{
    try {
        completion->resolve(co_await resolving);
    } catch (...) {
        completion->reject(std::current_exception());
    }
}

} // namespace

PlaybackOpening::PlaybackOpening(std::shared_ptr<SessionContext> context) : m_context(context) {}

// The session must be alive here: the locked pointer is used without a check.
SourceResolution PlaybackOpening::sourceResolution(const PlayRequest &request)
{
    SourceResolution resolution = m_context.lock()->sourceResolution();
    resolution.token = sourceTokenFor(request);
    return resolution;
}

// Requests with the same key share one round of tokens, and a new key starts a new round. So the
// early lookup and the open of the same episode work under the same round, while moving to another
// episode ends the lookups of the one before.
RequestToken PlaybackOpening::sourceTokenFor(const PlayRequest &request)
{
    const QString key = playRequestKey(request);
    if (m_sourceKey != key) {
        m_sourceKey = key;
        m_sourceRequests.renew();
    }
    return m_sourceRequests.token();
}

QCoro::Task<void> PlaybackOpening::startPlayback()
{
    const SessionHold keep(m_context);
    auto context = m_context.lock();
    if (!context)
        co_return;
    // Raised before the guard is made, so that the guard stands for this run and those of earlier
    // runs stop holding.
    ++context->generation;
    const SessionGuard guard = SessionGuard::forGeneration(context);
    context.reset();
    // Started before the settings are read so that the two waits overlap.
    prefetchPlaybackSource();
    m_settingsLoad = std::make_shared<bridge::SharedCompletion<bool>>();
    // A later start may replace the member during the wait; the local copy makes this run settle
    // its own completion. That happens before the guard check, so those waiting for the settings
    // are released even when this run has become stale.
    const auto settingsLoad = m_settingsLoad;
    auto applyLoadedSettingsTask = applyLoadedSettings();
    co_await applyLoadedSettingsTask;
    settingsLoad->resolve(true);
    if (!guard.holds())
        co_return;
    auto applySessionSourceOptionsTask = applySessionSourceOptions(guard.contextPtr());
    co_await applySessionSourceOptionsTask;
    if (!guard.holds())
        co_return;
    // The guard held: this sequence's session is still the one that started.
    auto openPlaybackTask = openPlayback();
    co_await openPlaybackTask;
}

QCoro::Task<void> PlaybackOpening::awaitSettingsLoad()
{
    const SessionHold keep(m_context);
    const auto load = m_settingsLoad;
    // Before the first start there is nothing to wait for, and the caller goes straight on.
    if (!load)
        co_return;
    auto waitTask = load->wait();
    co_await waitTask;
}

void PlaybackOpening::prefetchPlaybackSource()
{
    const auto context = m_context.lock();
    if (!context || !context->request() || !context->resolvePlaySource)
        return;
    const QString key = playRequestKey(*context->request());
    // A second call for the same episode keeps the lookup already running or finished.
    if (m_prefetched && m_prefetchKey == key)
        return;
    m_prefetchKey = key;
    m_prefetched = std::make_shared<SourceCompletion>();
    // Settled either way: a failure waits for the open that takes it.
    startIgnoringFailure(
        settle(m_prefetched, resolvePlaybackSource(*context->request(), sourceResolution(*context->request()))));
}

// Hands out the early lookup at most once. The flag is written before the first wait, into a
// variable of the caller, which must stay alive until this task has finished.
QCoro::Task<ResolvedSource> PlaybackOpening::takeOrResolveSource(PlayRequest request, bool &prefetched)
{
    const SessionHold keep(m_context);
    std::shared_ptr<SourceCompletion> taken;
    if (m_prefetched && m_prefetchKey == playRequestKey(request))
        taken = m_prefetched;
    // Cleared even when the key did not match or the lookup failed, so the next open of the
    // episode asks for a fresh source instead of meeting an old result or error again.
    m_prefetched.reset();
    m_prefetchKey.reset();
    prefetched = taken != nullptr;
    if (taken) {
        auto waitTask = taken->wait();
        co_return co_await waitTask;
    }
    auto resolvePlaybackSourceTask = resolvePlaybackSource(request, sourceResolution(request));
    co_return co_await resolvePlaybackSourceTask;
}

void PlaybackOpening::showWaitingForRequest()
{
    const auto context = m_context.lock();
    context->reopenPending = false;
    context->danmaku->resetForSource(std::nullopt);
    context->ui->showPlayerToast(QStringLiteral("等待视频详情返回播放源..."), false);
    // Nothing is loading yet, so buffering goes off; playing and completed keep their values.
    context->flags->updatePlaybackFlags(std::nullopt, false, std::nullopt);
    context->appendPlayerLog(QStringLiteral("SOURCE_WAIT playback request empty"));
}

// Clears what belongs to the episode before, without any wait, so no other step on this thread
// sees a half reset session. The open key is set first because the guard of the open, made right
// after this returns, is tied to it.
void PlaybackOpening::resetForNewEpisode(const PlayRequest &request)
{
    const auto context = m_context.lock();
    context->openKey = playRequestKey(request);
    // The episode before waits for its sources no longer.
    sourceTokenFor(request);
    context->reopenPending = false;
    // What the file of the episode before still reports is not this open's.
    if (context->pipeline.player)
        context->pipeline.player->streams().expectNewFile();
    context->probeKey = probeKeyOf(request);
    if (context->progress)
        context->progress->resetForOpen();
    if (context->resetConcernsForOpen)
        context->resetConcernsForOpen();
    context->ui->updatePlayerUiState({.introSkip = IntroSkipSetting{}});
    context->ui->updatePlayerUiState({.decodeGuideAvailable = false, .decodeGuideVisible = false});
    const int resumeSeconds = int(request.startSeconds);
    context->ui->resetResumeOffer(resumeSeconds);
    context->appendPlayerLog(QStringLiteral("RESUME_READY seconds=%1 handled=%2")
                                 .arg(resumeSeconds)
                                 .arg(logFlag(context->ui->resumeHandled())));
    context->danmaku->resetForSource(request);
    context->openStartedAt = Clock::instance().monotonic();
    context->firstTrackLogged = false;
    context->firstReadyLogged = false;
    context->probe->resetProbeState();
}

QCoro::Task<void> PlaybackOpening::openPlayback()
{
    const SessionHold keep(m_context);
    auto context = m_context.lock();
    if (!context)
        co_return;
    {
        SessionHooks *hooks = context->hooks;
        // Let go during the wait and locked again after it, since the session may have ended or
        // its player gone inactive by then.
        context.reset();
        auto cancelKeyboardHoldTask = hooks->cancelKeyboardHold();
        co_await cancelKeyboardHoldTask;
        context = m_context.lock();
        if (!context || !context->isPlayerActive())
            co_return;
    }
    if (!context->request()) {
        showWaitingForRequest();
        co_return;
    }
    // A copy, because the session's request can be replaced during the waits below, while this
    // open must keep to one episode throughout.
    const PlayRequest request = *context->request();
    resetForNewEpisode(request);
    const SessionGuard guard = SessionGuard::forOpen(context);
    const QString openKey = *context->openKey;
    try {
        PlayerUiPublisher &ui = *context->ui;
        ui.updatePlayerUiState({.playbackError = ErrorChange::clear()});
        ui.updatePlayerUiState({.qualityLabel = QStringLiteral("加载中"), .qualityOptions = noQualityOptions()});
        // Buffering covers the lookup as well as the file's own loading; completed is cleared so
        // that the end of the last episode does not carry over.
        context->flags->updatePlaybackFlags(std::nullopt, true, false);
        context->progress->updatePlaybackTimes(0us, 0us, 0us);
        ui.showPlayerToast(QStringLiteral("正在获取真实播放地址..."), false);
        context->danmaku->requestMinute();
        context->danmaku->autoMatchExternalDanmaku(openKey, request);
        DecodePolicy *decoding = context->decoding;
        PictureEnhancement *enhancement = context->enhancement;
        context.reset();

        auto loadSessionIntroSkipTask = loadSessionIntroSkip(openKey, probeKeyOf(request));
        co_await loadSessionIntroSkipTask;
        if (!guard.holds())
            co_return;
        auto ensureEnhanceSettingsLoadedTask = ensureEnhanceSettingsLoaded();
        co_await ensureEnhanceSettingsLoadedTask;
        if (!guard.holds())
            co_return;

        // Measures only what this open waited. A lookup of 800 ms that began 500 ms earlier is
        // logged as about 300 with the prefetched flag set.
        const auto resolveStarted = Clock::instance().monotonic();
        bool prefetched = false;
        auto takeOrResolveSourceTask = takeOrResolveSource(request, prefetched);
        const ResolvedSource source = co_await takeOrResolveSourceTask;
        guard.appendPlayerLog(QStringLiteral("SOURCE_RESOLVE_MS %1 prefetched=%2")
                                  .arg(elapsedMs(resolveStarted), logFlag(prefetched)));
        if (!guard.holds())
            co_return;
        guard.context().appendPlayerLog(QStringLiteral("SOURCE ") + redactUrl(source.url));
        guard.context().appendPlayerLog(QStringLiteral("SOURCE_QUALITY ") + source.label);
        guard.context().qualityLabel = source.label;

        // From here the open changes the pipeline: a change still running
        // (which this open's key makes stop at its next check) ends first.
        auto waiting = takePipelineTurn(m_context);
        // Lives to the end of the try block, so an early return or an exception passes the turn on
        // too. The lookup above stays outside it: a slow service does not hold up other pipeline
        // changes.
        const std::optional<PipelineQueue::Turn> turn = co_await waiting;
        if (!turn || !guard.holds())
            co_return;
        auto applyHwdecPolicyTask = decoding->applyHwdecPolicy(source.label, QStringLiteral("open"), true);
        co_await applyHwdecPolicyTask;
        if (!guard.holds())
            co_return;
        auto autoDisableEnhanceFor4kTask = enhancement->autoDisableEnhanceFor4k();
        co_await autoDisableEnhanceFor4kTask;
        if (!guard.holds())
            co_return;

        const auto playerOpenStarted = Clock::instance().monotonic();
        const double volume = guard.context().ui->copies().ui.volume;
        const double speed = guard.context().ui->copies().ui.playbackSpeed;
        guard.context().probe->rememberActiveSource(source.headers, source.label, source.url);
        // Read only after the decoding policy has run, because that step may rebuild the pipeline
        // and put another player in place.
        const std::shared_ptr<media::MediaPlayer> player = guard.context().pipeline.player;
        const std::shared_ptr<SessionContext> shared = guard.contextPtr();
        // Set ahead of the file so that its first sound already has the viewer's volume.
        auto setVolumeTask = player->setVolume(volume);
        co_await setVolumeTask;
        auto disableFrameInterpolationTask = disableFrameInterpolation(shared);
        co_await disableFrameInterpolationTask;
        auto openTask = player->open(source.url, source.headers, true);
        co_await openTask;
        if (!guard.holds())
            co_return;
        // Armed only for an open that is still current, with its key to tell it from later ones.
        guard.context().recovery->armOpenTimeout(openKey);
        guard.context().appendPlayerLog(QStringLiteral("PLAYER_OPEN_RETURN_MS ") + elapsedMs(playerOpenStarted));
        auto applyPlaybackPrefsTask = applyPlaybackPrefs(shared, QStringLiteral("open"), speed, volume);
        co_await applyPlaybackPrefsTask;
        // The mode is read again here rather than remembered from the start, since the 4K check
        // above may have turned it off.
        auto applyEnhancementTask = enhancement->applyEnhancement(shared->ui->copies().ui.enhanceMode, false);
        co_await applyEnhancementTask;
        if (!guard.holds())
            co_return;

        SessionContext &opened = guard.context();
        opened.ui->updatePlayerUiState({.qualityLabel = source.label,
                                        .qualityOptions = source.options,
                                        .enhanceMode = opened.ui->copies().ui.enhanceMode});
        opened.ui->showPlayerToast(QString());
        opened.ui->showResumePrompt();
        opened.danmaku->scheduleInternalFetch(openKey);
        opened.perfGuard->startPerfProbe(QStringLiteral("open"));
        opened.fallback->scheduleFallbackProbe(source.headers, openKey, source.label, QStringLiteral("open"), source.url);
        opened.appendPlayerLog(QStringLiteral("open ok"));
    } catch (const std::exception &e) {
        // By now the turn has been released, as the try block's locals are gone.
        reportOpenFailure(guard, e);
    }
}

void PlaybackOpening::reportOpenFailure(const SessionGuard &guard, const std::exception &error)
{
    // An error of an open that was overtaken is dropped, so it cannot cover the newer episode with
    // a failure message.
    if (!guard.holds())
        return;
    const QString stack = logStack();
    // The same redacted text serves the viewer and the log.
    const QString message = redactedErrorText(error);
    SessionContext &context = guard.context();
    context.ui->showFailure(message, QStringLiteral("打开源失败：") + message);
    context.appendPlayerLog(QStringLiteral("OPEN_ERROR ") + message);
    context.appendPlayerLog(QStringLiteral("OPEN_STACK ") + stack);
    endFailedOpen(guard.contextPtr());
}

void PlaybackOpening::endFailedOpen(const std::shared_ptr<SessionContext> &context)
{
    // Nothing plays any more and nothing is loading: no spinner, and no
    // play key that resumes what came before.
    context->flags->updatePlaybackFlags(false, false, std::nullopt);
    const std::shared_ptr<media::MediaPlayer> player = context->pipeline.player;
    // Without a usable player the flags are all there is to correct.
    if (!player || player->isDisposed())
        return;
    // The file of the episode before (picture, sound and events) must not go
    // on under the new title. Until the stop is answered its last reports
    // are still on their way; they stay filtered out.
    player->streams().fileStopped();
    // Runs on its own, so reporting the failure does not wait for the player. The player comes in
    // as a parameter and not as a capture: parameters are kept in the coroutine's frame, whereas
    // captures would die with the temporary lambda at the first wait.
    startIgnoringFailure([](std::shared_ptr<media::MediaPlayer> stopping) -> QCoro::Task<void> {
        auto stop = stopping->command({media::mpv::stop});
        co_await stop;
        stopping->streams().stopAnswered();
    }(player));
}

// Drops the early lookup and cancels the current round of source requests. With the key gone too,
// a later request for the same episode would start a new round instead of joining the cancelled
// one.
void PlaybackOpening::dispose()
{
    m_prefetched.reset();
    m_prefetchKey.reset();
    m_sourceRequests.cancel();
    m_sourceKey.reset();
}

} // namespace tavik
