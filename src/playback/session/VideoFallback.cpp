#include "playback/session/VideoFallback.h"

#include "error/AppError.h"
#include "playback/log/LogValues.h"
#include "playback/log/UrlRedaction.h"
#include "playback/media/MpvNames.h"
#include "playback/media/VideoController.h"
#include "playback/session/DecodePolicy.h"
#include "playback/session/PerfGuard.h"
#include "playback/session/PlaybackFlagsControl.h"
#include "playback/session/PlaybackProgress.h"
#include "playback/session/PlaybackRecovery.h"
#include "playback/session/PlayerCalls.h"
#include "playback/session/ProbeState.h"
#include "playback/session/SessionContext.h"
#include "playback/session/SessionHooks.h"
#include "playback/ui/PlayerUiPublisher.h"

namespace tavik {

using namespace std::chrono_literals;

namespace {

constexpr int kPictureMinimum = 16;
constexpr std::chrono::microseconds kEarly = 2s;

bool early(const VideoOutputSnapshot &s) { return s.position < kEarly && (!s.playing || s.buffering); }
bool sizeKnown(const VideoOutputSnapshot &s) { return s.videoWidth > kPictureMinimum && s.videoHeight > kPictureMinimum; }
bool pictureValid(const VideoOutputSnapshot &s)
{
    return s.textureId && s.rect && s.rect->width() > kPictureMinimum && s.rect->height() > kPictureMinimum;
}

// The open has not had a byte of its stream: no position, nothing cached
// ahead and no video parameters.
bool nothingReceived(const SessionContext &context)
{
    const bool positioned = context.progress && context.progress->positionSeen();
    const bool cached = context.ui && context.ui->playbackTimes().buffered > 0us;
    return !positioned && !cached && !context.probe->videoParamsAt;
}

QString textureText(const std::optional<qint64> &id) { return id ? QString::number(*id) : QStringLiteral("null"); }

QString outputText(const VideoOutputSnapshot &s)
{
    return QStringLiteral("playing=%1 buffering=%2 position=%3ms video=%4x%5 texture=%6 rect=%7")
        .arg(logFlag(s.playing), logFlag(s.buffering))
        .arg(wholeMs(s.position))
        .arg(s.videoWidth)
        .arg(s.videoHeight)
        .arg(textureText(s.textureId), rectText(s.rect));
}

} // namespace

bool shouldTriggerFallback(const VideoOutputSnapshot &s)
{
    if (s.compatibility || s.fallbackDone)
        return false;
    if (s.recentVideoOutputError)
        return true;
    if (early(s))
        return false;
    if (sizeKnown(s))
        return !pictureValid(s);
    return true;
}

bool shouldRetryFallbackProbe(const VideoOutputSnapshot &s)
{
    if (s.compatibility || s.fallbackDone || s.recentVideoOutputError || s.fallbackAttempts >= VideoFallback::kMaxProbeRuns)
        return false;
    if (early(s))
        return true;
    if (sizeKnown(s))
        return !pictureValid(s);
    return true;
}

QString rectText(const std::optional<QRectF> &rect)
{
    if (!rect)
        return QStringLiteral("null");
    return QStringLiteral("l=%1,t=%2,w=%3,h=%4")
        .arg(rect->left(), 0, 'f', 1)
        .arg(rect->top(), 0, 'f', 1)
        .arg(rect->width(), 0, 'f', 1)
        .arg(rect->height(), 0, 'f', 1);
}

VideoFallback::VideoFallback(std::shared_ptr<SessionContext> context) : m_context(context) {}

VideoFallback::~VideoFallback() { detachVideoOutputListeners(); }

VideoOutputSnapshot VideoFallback::snapshot() const
{
    VideoOutputSnapshot s;
    const auto context = m_context.lock();
    if (!context)
        return s;
    const ProbeState &probe = *context->probe;
    s.compatibility = context->compatibility;
    s.fallbackDone = probe.fallbackDone;
    s.recentVideoOutputError = probe.recentVideoOutputError;
    s.fallbackAttempts = probe.fallbackAttempts;
    s.playing = context->flags && context->flags->playing();
    s.buffering = context->flags && context->flags->buffering();
    s.position = context->ui ? context->ui->playbackTimes().position : 0us;
    s.videoWidth = probe.videoWidth;
    s.videoHeight = probe.videoHeight;
    if (const auto &controller = context->pipeline.videoController) {
        s.textureId = controller->textureId();
        s.rect = controller->rect();
    }
    return s;
}

void VideoFallback::scheduleFallbackProbe(const media::HttpHeaders &headers, const QString &openKey,
                                          const QString &label, const QString &reason, const QString &url,
                                          std::chrono::milliseconds delay)
{
    const auto context = m_context.lock();
    if (!context)
        return;
    ProbeState &probe = *context->probe;
    probe.fallbackProbeTimer.cancel();
    if (context->compatibility) {
        context->appendPlayerLog(QStringLiteral("VIDEO_FALLBACK_PROBE_SKIP reason=%1 compatibility=true").arg(reason));
        return;
    }
    context->appendPlayerLog(QStringLiteral("VIDEO_FALLBACK_PROBE_SCHEDULE reason=%1 delay=%2ms attempts=%3/5")
                                 .arg(reason)
                                 .arg(delay.count())
                                 .arg(probe.fallbackAttempts));
    probe.fallbackProbeTimer.start(delay, [this, headers, openKey, label, reason, url] {
        const auto current = m_context.lock();
        if (current && current->isPlayerActive() && current->openKey == openKey)
            startIgnoringFailure(runFallbackProbe(headers, openKey, label, reason, url));
    });
}

void VideoFallback::scheduleFallbackProbeSoon(const QString &reason)
{
    const auto context = m_context.lock();
    if (!context || context->compatibility || context->probe->fallbackDone)
        return;
    const ActiveSource &active = context->probe->activeSource();
    if (!context->openKey || !active.url() || !active.label()) {
        context->appendPlayerLog(QStringLiteral("VIDEO_FALLBACK_PROBE_SKIP reason=%1 active-source=false").arg(reason));
        return;
    }
    scheduleFallbackProbe(active.headers(), *context->openKey, *active.label(), reason, *active.url(), kProbeSoonDelay);
}

QCoro::Task<void> VideoFallback::runFallbackProbe(media::HttpHeaders headers, QString openKey, QString label,
                                                  QString reason, QString url)
{
    const SessionHold keep(m_context);
    auto context = m_context.lock();
    if (!context)
        co_return;
    const int attempt = ++context->probe->fallbackAttempts;
    context->appendPlayerLog(QStringLiteral("VIDEO_FALLBACK_PROBE_RUN reason=%1 attempt=%2/5").arg(reason).arg(attempt));
    context.reset();
    auto checking = checkVideoOutput(headers, openKey, label, reason, url);
    if (co_await checking)
        co_return;
    context = m_context.lock();
    if (!context || !context->isPlayerActive() || context->openKey != openKey)
        co_return;
    const VideoOutputSnapshot s = snapshot();
    if (shouldRetryFallbackProbe(s)) {
        scheduleFallbackProbe(headers, openKey, label, reason + QStringLiteral("-retry"), url, kProbeRetryDelay);
        co_return;
    }
    context->appendPlayerLog(QStringLiteral("VIDEO_FALLBACK_PROBE_STOP reason=%1 attempt=%2/5 ")
                                 .arg(reason)
                                 .arg(attempt)
                             + outputText(s));
}

QCoro::Task<bool> VideoFallback::checkVideoOutput(media::HttpHeaders headers, QString openKey, QString label,
                                                  QString reason, QString url)
{
    const SessionHold keep(m_context);
    auto context = m_context.lock();
    if (!context)
        co_return false;
    const auto current = [this, openKey]() -> std::shared_ptr<SessionContext> {
        auto c = m_context.lock();
        return c && c->isPlayerActive() && c->openKey == openKey ? c : nullptr;
    };
    const auto checkOk = [](SessionContext &c, const QString &attempt, const VideoOutputSnapshot &s) {
        const auto &at = c.probe->videoParamsAt;
        c.appendPlayerLog(QStringLiteral("VIDEO_FALLBACK_CHECK_OK ") + attempt + outputText(s)
                          + QStringLiteral(" lastVideoParamsAt=")
                          + (at ? at->toString(Qt::ISODateWithMs) : QStringLiteral("null")));
    };
    VideoOutputSnapshot s = snapshot();
    QString attempt = QStringLiteral("reason=%1 attempt=%2/5 ").arg(reason).arg(s.fallbackAttempts);
    if (!shouldTriggerFallback(s)) {
        checkOk(*context, attempt, s);
        co_return false;
    }
    // The switch is a change of the pipeline: it waits until the one running
    // (a decoding reload, a quality switch...) has finished, and then looks
    // again at the output that change left. Meanwhile no other probe is armed.
    context->probe->fallbackDone = true;
    context.reset();
    auto waiting = takePipelineTurn(m_context);
    const std::optional<PipelineQueue::Turn> turn = co_await waiting;
    context = current();
    if (!turn || !context)
        co_return true;
    context->probe->fallbackDone = false;
    s = snapshot();
    attempt = QStringLiteral("reason=%1 attempt=%2/5 ").arg(reason).arg(s.fallbackAttempts);
    if (!shouldTriggerFallback(s)) {
        checkOk(*context, attempt, s);
        co_return false;
    }
    context->probe->fallbackDone = true;
    const auto position = s.position;
    context->appendPlayerLog(QStringLiteral("VIDEO_FALLBACK_TRIGGER ") + attempt + outputText(s)
                             + QStringLiteral(" recentVideoOutputError=") + logFlag(s.recentVideoOutputError));
    context->ui->showPlayerToast(QStringLiteral("检测到视频输出异常，正在切换兼容模式..."), false);
    context.reset();
    try {
        auto enterCompatibilityModeTask = enterCompatibilityMode();
        co_await enterCompatibilityModeTask;
        if (!current())
            co_return true;
        auto applySessionSourceOptionsTask = applySessionSourceOptions(current());
        co_await applySessionSourceOptionsTask;
        context = current();
        if (!context)
            co_return true;
        const double volume = context->ui->copies().ui.volume;
        const double speed = context->ui->copies().ui.playbackSpeed;
        const auto player = context->pipeline.player;
        auto settingVolume = player->setVolume(volume);
        co_await settingVolume;
        auto interpolation = disableFrameInterpolation(context);
        co_await interpolation;
        watchReopen(context);
        auto opening = player->open(url, headers, true);
        co_await opening;
        if (current() && context->recovery)
            context->recovery->armOpenTimeout(openKey);
        auto prefs = applyPlaybackPrefs(context, QStringLiteral("video-compatibility"), speed, volume);
        co_await prefs;
        PlaybackRecovery *recovery = context->recovery;
        context.reset();
        if (recovery) {
            auto restorePlaybackPositionTask = recovery->restorePlaybackPosition(openKey, position, QStringLiteral("video-compatibility"));
            co_await restorePlaybackPositionTask;
        }
        context = current();
        if (!context)
            co_return true;
        context->ui->updatePlayerUiState({.qualityLabel = label,
                                          .enhanceMode = EnhanceMode::Off,
                                          .frameInterpolationMode = FrameInterpolationMode::Off});
        // The failure that led here stays shown until the reopen plays.
        if (context->recovery)
            context->recovery->clearErrorOncePlaying();
        context->ui->showPlayerToast(QStringLiteral("已切换兼容模式"));
        context->perfGuard->startPerfProbe(QStringLiteral("video-compatibility"));
        context->appendPlayerLog(QStringLiteral("VIDEO_FALLBACK_OPEN_OK quality=") + label);
    } catch (const std::exception &e) {
        const QString stack = logStack();
        context = current();
        if (!context)
            co_return true;
        ProbeState &probe = *context->probe;
        probe.fallbackDone = false;
        context->compatibility = false;
        const QString error = redactedErrorText(e);
        context->ui->updatePlayerUiState({.playbackError = ErrorChange::to(error)});
        context->ui->showPlayerToast(QStringLiteral("兼容模式打开失败：") + error, false);
        context->appendPlayerLog(QStringLiteral("VIDEO_FALLBACK_OPEN_ERROR ") + error);
        context->appendPlayerLog(QStringLiteral("VIDEO_FALLBACK_OPEN_STACK ") + stack);
        if (probe.fallbackAttempts > 4) {
            probe.fallbackDone = true;
            context->appendPlayerLog(QStringLiteral("VIDEO_FALLBACK_RETRY_EXHAUSTED error=") + error);
        } else {
            scheduleFallbackProbe(headers, openKey, label, reason + QStringLiteral("-compatibility-retry"), url,
                                  kProbeRetryDelay);
        }
    }
    co_return true;
}

QCoro::Task<void> VideoFallback::enterCompatibilityMode()
{
    const SessionHold keep(m_context);
    auto switchVideoPipelineTask = switchVideoPipeline(false, QStringLiteral("auto-copy"), QStringLiteral("auto-video-output-fallback"));
    co_await switchVideoPipelineTask;
    const auto context = m_context.lock();
    if (!context)
        co_return;
    context->compatibility = true;
    context->decoding->takeSessionMode(VideoDecodeMode::Cpu);
    // A choice the viewer made meanwhile stays shown: its reload comes next.
    context->ui->updatePlayerUiState({.decodeMode = context->decoding->chosenMode().value_or(VideoDecodeMode::Cpu),
                                      .enhanceMode = EnhanceMode::Off,
                                      .frameInterpolationMode = FrameInterpolationMode::Off});
    context->appendPlayerLog(QStringLiteral("VIDEO_COMPATIBILITY_SESSION_ONLY persisted=false hwdec=auto-copy"));
}

QCoro::Task<bool> VideoFallback::switchVideoPipeline(bool hardware, QString hwdec, QString reason)
{
    const SessionHold keep(m_context);
    auto applying = applyVideoPipeline(hardware, hwdec, reason);
    co_return co_await applying;
}

QCoro::Task<bool> VideoFallback::switchHwdecLive(QString from, QString hwdec)
{
    const SessionHold keep(m_context);
    auto waiting = takePipelineTurn(m_context);
    const std::optional<PipelineQueue::Turn> turn = co_await waiting;
    const auto context = liveSession(m_context);
    // A change that ran meanwhile decided the decoder anew.
    if (!turn || !context || context->pipeline.hwdec != from)
        co_return false;
    const auto player = context->pipeline.player;
    if (!player || !player->isNative())
        throw AppError(QStringLiteral("当前播放器不支持切换解码"));
    auto setPropertyTask = player->setProperty(media::mpv::hwdec, hwdec);
    co_await setPropertyTask;
    if (const auto current = m_context.lock(); current && current->pipeline.player == player)
        current->pipeline.hwdec = hwdec;
    co_return true;
}

QCoro::Task<bool> VideoFallback::applyVideoPipeline(bool hardware, QString hwdec, QString reason)
{
    const SessionHold keep(m_context);
    auto context = m_context.lock();
    if (!context)
        co_return false;
    if (hardware == context->pipeline.hardware && hwdec == context->pipeline.hwdec)
        co_return false;
    if (hardware == context->pipeline.hardware && context->pipeline.player && context->pipeline.player->isNative()) {
        const auto player = context->pipeline.player;
        try {
            auto setPropertyTask = player->setProperty(media::mpv::hwdec, hwdec);
            co_await setPropertyTask;
            if ((context = m_context.lock())) {
                context->pipeline.hwdec = hwdec;
                context->appendPlayerLog(QStringLiteral("VIDEO_PIPELINE_HWDEC_SWITCH reason=%1 hwdec=%2").arg(reason, hwdec));
            }
            co_return false;
        } catch (const std::exception &e) {
            if ((context = m_context.lock()))
                context->appendPlayerLog(QStringLiteral("VIDEO_PIPELINE_HWDEC_SWITCH_ERROR ") + redactedErrorText(e));
        }
    }
    context = m_context.lock();
    if (!context)
        co_return false;
    context->probe->fallbackProbeTimer.cancel();
    context->perfGuard->stopPerfGuard();
    context->decoding->cancelHwdecCheck();
    detachVideoOutputListeners();
    if (context->isPlayerActive() && context->recreatePipeline) {
        context->recreatePipeline(hardware, hwdec);
        attachVideoOutputListeners(context->pipeline.videoController.get());
        context->appendPlayerLog(QStringLiteral("VIDEO_PIPELINE_RECREATE reason=%1 hardware=%2 hwdec=%3")
                                     .arg(reason, logFlag(hardware), hwdec));
    }
    co_return true;
}

void VideoFallback::attachVideoOutputListeners(media::VideoController *controller)
{
    detachVideoOutputListeners();
    if (!controller)
        return;
    m_outputListeners << QObject::connect(controller, &media::VideoController::textureIdChanged, controller,
                                          [this] { onVideoOutputChanged(); });
    m_outputListeners << QObject::connect(controller, &media::VideoController::rectChanged, controller,
                                          [this] { onVideoOutputChanged(); });
}

void VideoFallback::detachVideoOutputListeners()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_outputListeners))
        QObject::disconnect(connection);
    m_outputListeners.clear();
}

void VideoFallback::onVideoOutputChanged()
{
    const auto context = m_context.lock();
    if (!context || context->disposed || !context->pipeline.videoController)
        return;
    const auto texture = context->pipeline.videoController->textureId();
    const auto rect = context->pipeline.videoController->rect();
    const bool invalid = (texture && *texture <= 0) || (rect && (rect->width() <= 0 || rect->height() <= 0));
    if (!invalid)
        return;
    context->probe->recentVideoOutputError = true;
    context->appendPlayerLog(QStringLiteral("VIDEO_TEXTURE_INVALID texture=%1 rect=%2").arg(textureText(texture), rectText(rect)));
    scheduleFallbackProbeSoon(QStringLiteral("texture-invalidated"));
}

void VideoFallback::onFirstFrameTimeout()
{
    const auto context = m_context.lock();
    if (!context || context->disposed)
        return;
    const auto &controller = context->pipeline.videoController;
    context->appendPlayerLog(QStringLiteral("VIDEO_FIRST_FRAME_TIMEOUT texture=%1 rect=%2")
                                 .arg(textureText(controller ? controller->textureId() : std::nullopt),
                                      rectText(controller ? controller->rect() : std::nullopt)));
    // No frame because nothing came from the network is no fault of the
    // video output: the open timeout and its retry see to that.
    if (nothingReceived(*context)) {
        context->appendPlayerLog(QStringLiteral("VIDEO_FIRST_FRAME_TIMEOUT_IGNORED no-data=true"));
        return;
    }
    context->probe->recentVideoOutputError = true;
    scheduleFallbackProbeSoon(QStringLiteral("first-frame-timeout"));
}

void VideoFallback::dispose()
{
    detachVideoOutputListeners();
    if (const auto context = m_context.lock())
        context->probe->fallbackProbeTimer.cancel();
}

} // namespace tavik
