#include "playback/session/SessionStreams.h"

#include "playback/log/LogValues.h"
#include "playback/media/MediaPlayer.h"
#include "playback/session/PlaybackFlagsControl.h"
#include "playback/session/PlaybackProgress.h"
#include "playback/session/PlaybackRecovery.h"
#include "playback/session/PlayerEvents.h"
#include "playback/session/SessionContext.h"
#include "playback/session/SessionDanmaku.h"
#include "playback/ui/PlayerUiPublisher.h"

namespace tavik {

namespace {

using Weak = std::weak_ptr<SessionContext>;

// The active session, or null.
std::shared_ptr<SessionContext> active(const Weak &weak)
{
    auto context = weak.lock();
    return context && context->isPlayerActive() ? context : nullptr;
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
    context->recovery->clearErrorIfPlaying();
    context->appendPlayerLog(QStringLiteral("playing=") + logFlag(playing));
}

void onBuffering(const Weak &weak, bool buffering)
{
    const auto context = active(weak);
    if (!context)
        return;
    // Before the first open (or play) the idle player's "not buffering" is
    // nobody's: the view waits for its source.
    const auto &player = context->pipeline.player;
    if (!context->openStartedAt && !(player && player->streams().playRequested()))
        return;
    if (!context->flags->updatePlaybackFlags(std::nullopt, buffering, std::nullopt))
        return;
    context->danmaku->syncWithPlayback();
    if (!buffering && context->events)
        context->events->checkIntroSkip(context->ui->playbackTimes().position);
    context->recovery->onBufferingChanged(buffering);
    context->recovery->clearErrorIfPlaying();
    if (context->scheduleControlsAutoHide)
        context->scheduleControlsAutoHide();
    context->appendPlayerLog(QStringLiteral("buffering=") + logFlag(buffering));
    // Ready is a loaded file that stopped waiting, not one that ended
    // without ever playing.
    if (!buffering && player && player->streams().fileLoaded())
        context->logTimeSinceOpen(context->firstReadyLogged, QStringLiteral("FIRST_READY_MS "));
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
    // The player events' own streams.
    const auto events = [weak](auto step) {
        return [weak, step](const auto &value) {
            if (const auto current = weak.lock(); current && current->events)
                (current->events->*step)(value);
        };
    };
    h.volume = events(&PlayerEvents::onPlayerVolume);
    h.rate = events(&PlayerEvents::onPlaybackRate);
    h.tracks = events(&PlayerEvents::onTracks);
    h.videoParams = events(&PlayerEvents::onVideoParams);
    h.error = events(&PlayerEvents::onPlayerError);
    h.log = events(&PlayerEvents::onMpvLog);
    return h;
}

} // namespace tavik
