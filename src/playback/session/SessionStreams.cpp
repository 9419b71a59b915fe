#include "playback/session/SessionStreams.h"

#include "playback/log/LogValues.h"
#include "playback/log/UrlRedaction.h"
#include "playback/session/PlaybackFlagsControl.h"
#include "playback/session/FailureText.h"
#include "playback/session/PlaybackProgress.h"
#include "playback/session/PlaybackRecovery.h"
#include "playback/session/ProbeState.h"
#include "playback/session/SessionContext.h"
#include "playback/session/SessionDanmaku.h"
#include "playback/session/SessionHooks.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "time/Clock.h"

#include <algorithm>
#include <cmath>

namespace tavik {

namespace {

using Weak = std::weak_ptr<SessionContext>;

QString orNull(const std::optional<int> &value) { return value ? QString::number(*value) : QStringLiteral("null"); }
QString orNull(const std::optional<QString> &value) { return value.value_or(QStringLiteral("null")); }

// The active session, or null.
std::shared_ptr<SessionContext> active(const Weak &weak)
{
    auto context = weak.lock();
    return context && context->isPlayerActive() ? context : nullptr;
}

void logOpenTime(SessionContext &context, bool &logged, const QString &tag)
{
    if (logged || !context.openStartedAt)
        return;
    logged = true;
    context.appendPlayerLog(tag + QString::number(wholeMs(Clock::instance().monotonic() - *context.openStartedAt)));
}

void onPlaying(const Weak &weak, bool playing)
{
    const auto context = active(weak);
    if (!context || !context->flags->updatePlaybackFlags(playing, std::nullopt, std::nullopt))
        return;
    context->danmaku->syncWithPlayback();
    if (context->scheduleControlsAutoHide)
        context->scheduleControlsAutoHide();
    if (!playing)
        context->progress->flushWatchHistory(QStringLiteral("pause"));
    context->appendPlayerLog(QStringLiteral("playing=") + logFlag(playing));
}

void onBuffering(const Weak &weak, bool buffering)
{
    const auto context = active(weak);
    if (!context || !context->flags->updatePlaybackFlags(std::nullopt, buffering, std::nullopt))
        return;
    context->danmaku->syncWithPlayback();
    if (!buffering)
        context->hooks->checkIntroSkip(context->ui->playbackTimes().position);
    context->recovery->onBufferingChanged(buffering);
    if (context->scheduleControlsAutoHide)
        context->scheduleControlsAutoHide();
    context->appendPlayerLog(QStringLiteral("buffering=") + logFlag(buffering));
    if (!buffering)
        logOpenTime(*context, context->firstReadyLogged, QStringLiteral("FIRST_READY_MS "));
}

void onCompleted(const Weak &weak, bool completed)
{
    const auto context = active(weak);
    if (!context || !context->flags->updatePlaybackFlags(std::nullopt, std::nullopt, completed))
        return;
    context->appendPlayerLog(QStringLiteral("completed=") + logFlag(completed));
    if (completed && context->recovery->checkAbnormalEof())
        return;
    context->progress->checkAutoNext(completed);
}

void onVolume(const Weak &weak, double reported)
{
    const auto context = active(weak);
    if (!context)
        return;
    const double volume = std::clamp(reported, 0.0, 100.0);
    if (std::abs(volume - context->ui->copies().ui.volume) < 0.1)
        return;
    context->ui->updatePlayerUiState({.volume = volume});
}

void onRate(const Weak &weak, double rate)
{
    if (const auto context = active(weak))
        context->ui->updatePlayerUiState({.playbackSpeed = rate});
}

void onTracks(const Weak &weak, const media::TrackList &tracks)
{
    const auto context = active(weak);
    if (!context)
        return;
    const auto real = std::find_if(tracks.video.cbegin(), tracks.video.cend(), [](const media::MediaTrack &t) {
        return t.id != QLatin1String("auto") && t.id != QLatin1String("no");
    });
    if (real == tracks.video.cend()) {
        context->appendPlayerLog(QStringLiteral("tracks video=empty raw=") + tracks.toText());
        return;
    }
    const QString codec = real->codec.value_or(QStringLiteral("unknown-codec"));
    const QString size = QStringLiteral("%1x%2").arg(real->width.value_or(0)).arg(real->height.value_or(0));
    const QString fps = real->fps ? QString::number(*real->fps, 'f', 2) : QStringLiteral("-");
    if (!context->ui->updatePlayerUiState({.videoTrackInfo = codec + QStringLiteral(" / ") + size
                                                             + QStringLiteral(" / ") + fps + QStringLiteral("fps")}))
        return;
    context->appendPlayerLog(QStringLiteral("tracks video codec=%1 size=%2 fps=%3")
                                 .arg(codec, size, real->fps ? logReal(*real->fps) : QStringLiteral("null")));
    logOpenTime(*context, context->firstTrackLogged, QStringLiteral("FIRST_TRACK_MS "));
}

void onVideoParams(const Weak &weak, const media::VideoParams &params)
{
    const auto context = active(weak);
    if (!context)
        return;
    ProbeState &probe = *context->probe;
    const QString signature = QStringLiteral("%1x%2|%3x%4|%5|%6")
                                  .arg(orNull(params.width), orNull(params.height), orNull(params.displayWidth),
                                       orNull(params.displayHeight), orNull(params.pixelFormat),
                                       orNull(params.hwPixelFormat));
    if (signature == probe.videoParamsSignature)
        return;
    probe.videoParamsSignature = signature;
    probe.videoParamsAt = Clock::instance().now();
    probe.videoWidth = params.displayWidth.value_or(params.width.value_or(0));
    probe.videoHeight = params.displayHeight.value_or(params.height.value_or(0));
    if (probe.videoWidth > 0 && probe.videoHeight > 0 && context->config.videoSizeChanged)
        context->config.videoSizeChanged(QSizeF(probe.videoWidth, probe.videoHeight));
    context->appendPlayerLog(QStringLiteral("videoParams %1x%2 display=%3x%4 pix=%5 hw=%6")
                                 .arg(orNull(params.width), orNull(params.height), orNull(params.displayWidth),
                                      orNull(params.displayHeight), orNull(params.pixelFormat),
                                      orNull(params.hwPixelFormat)));
    startIgnoringFailure(context->hooks->autoDisableEnhanceFor4k());
}

void onError(const Weak &weak, const QString &text)
{
    const auto context = active(weak);
    if (!context)
        return;
    const QString error = redactedErrorText(text);
    context->appendPlayerLog(QStringLiteral("ERROR ") + error);
    if (isOpenFailureText(text) && context->recovery->retryOpenOnFailure(error))
        return;
    context->ui->updatePlayerUiState({.playbackError = ErrorChange::to(error)});
    context->ui->showPlayerToast(QStringLiteral("播放失败：") + error, false);
}

void onLog(const Weak &weak, const media::LogMessage &message)
{
    const auto context = active(weak);
    if (!context || message.text.isEmpty())
        return;
    context->appendPlayerLog(QStringLiteral("mpv[%1/%2] %3")
                                 .arg(message.prefix, message.level, redactUrlsInText(message.text)));
}

} // namespace

media::PlayerStreamHandlers plainStreamHandlers(const std::shared_ptr<SessionContext> &context)
{
    const Weak weak = context;
    const auto progress = [weak](auto step) {
        return [weak, step](std::chrono::microseconds value) {
            if (const auto current = weak.lock(); current && current->progress)
                (current->progress->*step)(value);
        };
    };
    media::PlayerStreamHandlers h;
    h.playing = [weak](bool v) { onPlaying(weak, v); };
    h.buffering = [weak](bool v) { onBuffering(weak, v); };
    h.completed = [weak](bool v) { onCompleted(weak, v); };
    h.position = progress(&PlaybackProgress::onPosition);
    h.duration = progress(&PlaybackProgress::onDuration);
    h.buffered = progress(&PlaybackProgress::onBuffered);
    h.volume = [weak](double v) { onVolume(weak, v); };
    h.rate = [weak](double v) { onRate(weak, v); };
    h.tracks = [weak](const media::TrackList &t) { onTracks(weak, t); };
    h.videoParams = [weak](const media::VideoParams &p) { onVideoParams(weak, p); };
    h.error = [weak](const QString &text) { onError(weak, text); };
    h.log = [weak](const media::LogMessage &m) { onLog(weak, m); };
    return h;
}

} // namespace tavik
