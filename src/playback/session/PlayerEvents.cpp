/*
 * Reacts to what the player reports (log lines, errors, picture size, tracks, rate, volume) and
 * decides what reaches the log, the screen or a recovery. Log lines and errors go through one
 * message reader, whose verdict selects between ignoring, an open retry, the video fallback and a
 * shown failure; audio output errors enter a timed retry loop of their own. checkIntroSkip starts
 * the automatic intro skip from a position, governed by flags that a new open resets. Handlers
 * drop events of an inactive session, and the coroutines ask a guard again after waiting before
 * they touch session state.
 */
#include "playback/session/PlayerEvents.h"

#include "playback/log/LogValues.h"
#include "playback/log/UrlRedaction.h"
#include "playback/media/MediaPlayer.h"
#include "playback/media/MpvNames.h"
#include "playback/media/PlayerStreams.h"
#include "playback/media/VideoController.h"
#include "playback/session/FailureText.h"
#include "playback/session/PictureEnhancement.h"
#include "playback/session/PlaybackFlagsControl.h"
#include "playback/session/PlaybackRecovery.h"
#include "playback/session/PlayerCalls.h"
#include "playback/session/ProbeState.h"
#include "playback/session/SessionContext.h"
#include "playback/session/SessionDanmaku.h"
#include "playback/session/SessionHooks.h"
#include "playback/session/VideoFallback.h"
#include "playback/session/ViewerFields.h"
#include "playback/ui/PlaybackTimeText.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "time/Clock.h"

#include <algorithm>
#include <cmath>

namespace tavik {

namespace {

// An absent number prints as "null", so the video signature and log tell it apart from a reported
// 0.
QString orNull(const std::optional<int> &value) { return value ? QString::number(*value) : QStringLiteral("null"); }
QString orNull(const std::optional<QString> &value) { return value.value_or(QStringLiteral("null")); }

// Cuts the fraction off: 15.9 s gives 15, so a limit of "at most 15" holds until just before 16 s.
qint64 wholeSeconds(std::chrono::microseconds value)
{
    return std::chrono::duration_cast<std::chrono::seconds>(value).count();
}

// The active session, or null.
std::shared_ptr<SessionContext> activeContext(const std::weak_ptr<SessionContext> &weak)
{
    auto context = weak.lock();
    return context && context->isPlayerActive() ? context : nullptr;
}

} // namespace

PlayerEvents::PlayerEvents(std::shared_ptr<SessionContext> context, ViewerFields &viewer)
    : m_context(std::move(context)), m_viewer(viewer)
{
}

// Gives the reader the message with its place of origin: which player's streams, which file, and
// the message number when it is the one being delivered now. Without a player the origin stays at
// its defaults and the text is still read.
MpvMessageMeaning PlayerEvents::readMessage(const SessionContext &context, const media::LogMessage &message)
{
    MpvMessageOrigin origin;
    if (const auto &player = context.pipeline.player) {
        const media::PlayerStreams &streams = player->streams();
        origin.streams = &streams;
        origin.file = streams.fileSerial();
        // Both streams deliver the message being read: one reading for both.
        if (streams.currentMessage() == message)
            origin.number = streams.messageNumber();
    }
    return m_reader.read(message, origin);
}

bool PlayerEvents::networkFailedOnCurrentFile() const
{
    const auto context = m_context.lock();
    if (!context || !context->pipeline.player)
        return false;
    const media::PlayerStreams &streams = context->pipeline.player->streams();
    // Number 0 stands in here because no particular message is meant: the question is about the
    // file now playing. A fault recorded for an earlier file therefore goes under another serial.
    return m_reader.networkFailed(MpvMessageOrigin{&streams, streams.fileSerial(), 0});
}

void PlayerEvents::alertVideoFallback(SessionContext &context, const QString &reason)
{
    context.probe->recentVideoOutputError = true;
    context.fallback->scheduleFallbackProbeSoon(reason);
}

// Writes a line once and counts its immediate repeats. A line arriving four times in a row is
// written at its first arrival and raises the count to 3; the next different line first writes
// "MPV_LOG_REPEAT_END x3". Between them a progress line appears whenever the count is a multiple
// of kRepeatLogEvery.
void PlayerEvents::onMpvLog(const media::LogMessage &message)
{
    const auto context = activeContext(m_context);
    if (!context)
        return;
    const QString text = message.text.trimmed();
    if (text.isEmpty())
        return;
    // Read before the repeat check, so that the reader sees repeated messages too and a repeated
    // video fault still alerts the fallback.
    const bool videoFault = readMessage(*context, message) == MpvMessageMeaning::VideoOutputFault;
    const QString line = QStringLiteral("mpv[%1/%2] %3").arg(message.prefix, message.level, text);
    // Compared with addresses intact, so two messages that differ just in their address count as
    // different lines. The log gets the redacted form.
    if (m_fields.mpvLastLine == line) {
        ++m_fields.mpvRepeatCount;
        m_fields.mpvLastLineIsVideoError = videoFault;
        if (videoFault)
            alertVideoFallback(*context, QStringLiteral("mpv-log"));
        if (m_fields.mpvRepeatCount % kRepeatLogEvery == 0)
            context->appendPlayerLog(QStringLiteral("MPV_LOG_REPEAT x%1 %2")
                                         .arg(m_fields.mpvRepeatCount)
                                         .arg(redactUrlsInText(text)));
        return;
    }
    // Closes the old run before the new line is stored, which sets the count back to 0.
    if (m_fields.mpvRepeatCount > 0)
        context->appendPlayerLog(QStringLiteral("MPV_LOG_REPEAT_END x%1").arg(m_fields.mpvRepeatCount));
    m_fields.mpvLastLine = line;
    m_fields.mpvRepeatCount = 0;
    m_fields.mpvLastLineIsVideoError = videoFault;
    if (videoFault)
        alertVideoFallback(*context, QStringLiteral("mpv-log"));
    context->appendPlayerLog(QStringLiteral("mpv[%1/%2] %3").arg(message.prefix, message.level, redactUrlsInText(text)));
}

// Sorts an error by stages, the order of which matters: harmless or otherwise watched meanings
// leave first, audio output errors go to their own recovery, a failed open may be retried, and
// what remains is shown to the viewer.
void PlayerEvents::onPlayerError(const QString &text)
{
    const auto context = activeContext(m_context);
    if (!context)
        return;
    const QString error = redactedErrorText(text);
    context->appendPlayerLog(QStringLiteral("ERROR ") + error);
    // The error stream delivers bare text. When it matches the message now being delivered, that
    // full message is used, so that readMessage finds it equal and passes its number; otherwise it
    // is read as an "error" with no prefix.
    media::LogMessage message{QString(), QStringLiteral("error"), text.trimmed()};
    if (context->pipeline.player && context->pipeline.player->streams().currentMessage().text == message.text)
        message = context->pipeline.player->streams().currentMessage();
    const MpvMessageMeaning meaning = readMessage(*context, message);
    // A decoder probe goes on in software: nothing failed. A network fault
    // and the broken data it leaves are the stall watch's, the open
    // timeout's and the end check's to judge.
    if (meaning == MpvMessageMeaning::DecoderProbe || meaning == MpvMessageMeaning::NetworkFault
        || meaning == MpvMessageMeaning::DamagedData)
        return;
    // Asked before the open retry and the shown failure: a lost sound device is handled by
    // reloading the audio output and leaves the stream open.
    if (isAudioOutputErrorText(text)) {
        scheduleAudioRecovery(error, QStringLiteral("stream-error"));
        return;
    }
    // The recovery is asked just for open failures. Its true means a retry has the matter in hand,
    // and showing the error now would contradict that.
    if (meaning == MpvMessageMeaning::OpenFailure && context->recovery->retryOpenOnFailure(error))
        return;
    // The program's own failure says more than libmpv's later words.
    if (context->ui->failureShown())
        return;
    // When the publisher answers false, the fallback alert below is skipped as well.
    if (!context->ui->showFailure(error, QStringLiteral("播放失败：") + error))
        return;
    if (meaning == MpvMessageMeaning::VideoOutputFault)
        alertVideoFallback(*context, QStringLiteral("stream-error"));
}

// Counts the tries and starts the next one by timer. The first runs with a delay of 0 ms, later
// ones after kAudioRetryDelay; once kAudioRecoveryTries are used up, the failure is shown.
// recoverAudioOutput calls back here when a try fails, which closes the loop.
void PlayerEvents::scheduleAudioRecovery(const QString &error, const QString &reason)
{
    const auto context = m_context.lock();
    if (!context || context->disposed)
        return;
    ProbeState &probe = *context->probe;
    // Errors arriving while a try is already scheduled are absorbed and use up no attempt.
    if (probe.audioRecoveryTimer.isActive())
        return;
    if (probe.audioRecoveryAttempts < kAudioRecoveryTries) {
        const int attempt = ++probe.audioRecoveryAttempts;
        const std::chrono::milliseconds delay = attempt == 1 ? std::chrono::milliseconds(0) : kAudioRetryDelay;
        context->appendPlayerLog(QStringLiteral("AUDIO_OUTPUT_RECOVERY_SCHEDULE reason=%1 attempt=%2/%3 delay=%4ms error=%5")
                                     .arg(reason)
                                     .arg(attempt)
                                     .arg(kAudioRecoveryTries)
                                     .arg(delay.count())
                                     .arg(error));
        // The weak pointer is tested first when the timer fires, so no recovery starts for a
        // session that has ended in the meantime.
        probe.audioRecoveryTimer.start(delay, [this, weak = m_context, error, reason] {
            if (activeContext(weak))
                startIgnoringFailure(recoverAudioOutput(error, reason));
        });
        return;
    }
    // The count is left at its limit, so a further audio error comes straight to this branch until
    // the count is reset.
    context->appendPlayerLog(QStringLiteral("AUDIO_OUTPUT_RECOVERY_GIVE_UP reason=%1 attempts=%2 error=%3")
                                 .arg(reason)
                                 .arg(probe.audioRecoveryAttempts)
                                 .arg(error));
    context->ui->showFailure(error, QStringLiteral("音频设备不可用，请检查系统输出设备"));
}

// Selects the automatic device, reloads the audio output, checks that one came back and restores
// the volume. An exception on the way becomes `failure`, so success and failure meet at one guard
// check before the session is touched.
QCoro::Task<void> PlayerEvents::recoverAudioOutput(QString error, QString reason)
{
    const SessionHold keep(m_context);
    const SessionGuard guard = SessionGuard::active(m_context.lock());
    if (!guard.holds())
        co_return;
    // A shared pointer of its own keeps the player alive through the waits below, whatever happens
    // to the pipeline.
    const std::shared_ptr<media::MediaPlayer> player = guard.context().pipeline.player;
    if (!player || !player->isNative()) {
        guard.appendPlayerLog(QStringLiteral("AUDIO_OUTPUT_RECOVERY_SKIP reason=%1 non-native-player").arg(reason));
        co_return;
    }
    std::optional<QString> failure;
    try {
        auto ready = waitPlayerReady(player, guard.context().pipeline.videoController);
        co_await ready;
        if (!guard.holds())
            co_return;
        // Set before the reload, so that the output is reopened with the automatic choice and not
        // with the device that failed.
        auto device = player->setProperty(media::mpv::audioDevice, QStringLiteral("auto"));
        co_await device;
        auto reload = player->command({media::mpv::aoReload});
        co_await reload;
        // "ao-reload" answers success even when no output came back.
        auto currentAo = player->getProperty(media::mpv::currentAo);
        const QString current = co_await currentAo;
        // Thrown into the handler below, so a silent non-recovery counts as a failed try.
        if (current.trimmed().isEmpty())
            throw std::runtime_error("no audio output after ao-reload");
        if (!guard.holds())
            co_return;
        // The volume comes from the UI state, which is what the viewer sees, and not from the
        // reloaded output.
        auto volumeSet = player->setVolume(guard.context().ui->copies().ui.volume);
        co_await volumeSet;
    } catch (const std::exception &e) {
        failure = redactedErrorText(e);
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    if (!guard.holds())
        co_return;
    SessionContext &context = guard.context();
    if (!failure) {
        // A later loss of sound starts again with the full number of tries.
        context.probe->audioRecoveryAttempts = 0;
        context.ui->updatePlayerUiState({.playbackError = ErrorChange::clear()});
        context.appendPlayerLog(QStringLiteral("AUDIO_OUTPUT_RECOVERY_OK reason=") + reason);
        co_return;
    }
    context.appendPlayerLog(QStringLiteral("AUDIO_OUTPUT_RECOVERY_ERROR reason=%1 %2").arg(reason, *failure));
    context.appendPlayerLog(QStringLiteral("AUDIO_OUTPUT_RECOVERY_STACK ") + logStack());
    // Passes on the original error, which is what the viewer sees in the end. The reason grows
    // with each failed try: "stream-error", "stream-error-retry", "stream-error-retry-retry".
    scheduleAudioRecovery(error, reason + QStringLiteral("-retry"));
}

void PlayerEvents::onVideoParams(const media::VideoParams &params)
{
    const auto context = activeContext(m_context);
    if (!context)
        return;
    ProbeState &probe = *context->probe;
    // Sizes and formats joined into one text, for example "1920x1080|1920x1080|yuv420p|null". An
    // equal text means nothing changed, and the steps below are spared.
    const QString signature = QStringLiteral("%1x%2|%3x%4|%5|%6")
                                  .arg(orNull(params.width), orNull(params.height), orNull(params.displayWidth),
                                       orNull(params.displayHeight), orNull(params.pixelFormat),
                                       orNull(params.hwPixelFormat));
    if (signature == probe.videoParamsSignature)
        return;
    probe.videoParamsSignature = signature;
    probe.videoParamsAt = Clock::instance().now();
    // The display size wins over the coded size, so the picture keeps its intended shape: width
    // 720 with display width 1024 gives 1024. With neither reported the value is 0.
    probe.videoWidth = params.displayWidth.value_or(params.width.value_or(0));
    probe.videoHeight = params.displayHeight.value_or(params.height.value_or(0));
    // The callback gets complete sizes; one missing side leaves 0 and holds it back.
    if (probe.videoWidth > 0 && probe.videoHeight > 0 && context->config.videoSizeChanged)
        context->config.videoSizeChanged(QSizeF(probe.videoWidth, probe.videoHeight));
    context->appendPlayerLog(QStringLiteral("videoParams %1x%2 display=%3x%4 pix=%5 hw=%6")
                                 .arg(orNull(params.width), orNull(params.height), orNull(params.displayWidth),
                                      orNull(params.displayHeight), orNull(params.pixelFormat),
                                      orNull(params.hwPixelFormat)));
    // Runs after the new size is stored in the probe. Its result is not awaited and its failure
    // has no effect here.
    startIgnoringFailure(context->enhancement->autoDisableEnhanceFor4k());
}

void PlayerEvents::onTracks(const media::TrackList &tracks)
{
    const auto context = activeContext(m_context);
    if (!context)
        return;
    // "auto" and "no" are selection entries and carry no picture data, so the first other entry is
    // taken as the video track.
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
    // A false answer ends the handling here, so neither the track line nor the first-track time is
    // logged.
    if (!context->ui->updatePlayerUiState({.videoTrackInfo = codec + QStringLiteral(" / ") + size
                                                             + QStringLiteral(" / ") + fps + QStringLiteral("fps")}))
        return;
    context->appendPlayerLog(QStringLiteral("tracks video codec=%1 size=%2 fps=%3")
                                 .arg(codec, size, real->fps ? logReal(*real->fps) : QStringLiteral("null")));
    context->logTimeSinceOpen(context->firstTrackLogged, QStringLiteral("FIRST_TRACK_MS "));
}

void PlayerEvents::onPlaybackRate(double rate)
{
    const auto context = activeContext(m_context);
    if (!context)
        return;
    // A forward hold's raised speed is shown, not remembered.
    const bool remember = m_viewer.keyboardHold.keyboardHoldMode() != KeyboardSeekHoldMode::Forward;
    context->ui->updatePlayerUiState({.playbackSpeed = rate}, remember);
    // The comments move with the playback.
    if (context->danmaku)
        context->danmaku->updateRenderSpeed(rate);
}

void PlayerEvents::onPlayerVolume(double reported)
{
    const auto context = activeContext(m_context);
    if (!context)
        return;
    // Limited to 0 to 100 before the comparison, so a report of 130 against a shown 100 counts as
    // no change.
    const double volume = std::clamp(reported, 0.0, 100.0);
    if (std::abs(volume - context->ui->copies().ui.volume) < 0.1)
        return;
    // Near-silent values are not remembered: going from 75 to 0 leaves 75 as the last audible
    // volume.
    if (volume > 0.5)
        m_viewer.lastAudibleVolume = volume;
    context->ui->updatePlayerUiState({.volume = volume});
}

// With a setting of 90 s the skip is allowed when the resume point is at most 135 s, the duration
// is unknown (0) or above 120 s, and playback has got no further than 15 s. The duration rule
// leaves more than 30 s to watch after the skip.
bool PlayerEvents::shouldAutoSkipIntro(qint64 duration, qint64 position, qint64 resume, const IntroSkipSetting &setting)
{
    const qint64 n = setting.seconds;
    return setting.enabled && n > 0 && resume <= n + 45 && (duration == 0 || duration > n + 30) && position <= 15;
}

// Meant to be called repeatedly with the current position. An early return leaves the done flag
// unset, so a condition not met yet, such as buffering, is simply looked at again at the next
// call.
void PlayerEvents::checkIntroSkip(Micros position)
{
    const auto context = activeContext(m_context);
    if (!context || m_fields.introSkipDone || m_fields.introSkipInFlight || context->flags->buffering())
        return;
    const PlayerUiPublisher &ui = *context->ui;
    // The viewer's answer to the resume offer decides where playback goes, so the skip waits for
    // it. The wait is logged once per open, not at each call.
    if (ui.copies().resumePromptVisible && !ui.resumeHandled()) {
        if (!m_fields.resumeWaitLogged) {
            m_fields.resumeWaitLogged = true;
            context->appendPlayerLog(
                QStringLiteral("INTRO_SKIP_WAIT_RESUME_PROMPT position=%1").arg(wholeSeconds(position)));
        }
        return;
    }
    const Micros duration = ui.playbackTimes().duration;
    // The duration is not known yet; a later call decides.
    if (duration < std::chrono::seconds(1))
        return;
    const IntroSkipSetting setting = ui.copies().ui.introSkip;
    const qint64 resume = context->request() ? context->request()->startSeconds : 0;
    if (!shouldAutoSkipIntro(wholeSeconds(duration), wholeSeconds(position), resume, setting))
        return;
    // Set before the start: a QCoro task runs at once up to its first suspension and may even
    // finish there. Setting the flag afterwards could leave it true for the rest of the open.
    m_fields.introSkipInFlight = true;
    startIgnoringFailure(runAutomaticSkip(setting));
}

// Runs the skip and settles the two flags. `alive` and the serial tell whether the fields still
// belong to this open, `sameKey` whether the stream that was skipped is still the current one.
QCoro::Task<void> PlayerEvents::runAutomaticSkip(IntroSkipSetting setting)
{
    const SessionHold keep(m_context);
    const SessionGuard sameKey = SessionGuard::forOpen(m_context.lock());
    const SessionGuard alive = SessionGuard::active(m_context.lock());
    const int serial = m_fields.openSerial;
    bool done = false;
    try {
        // An exception leaves `done` false, which is treated like a failed skip.
        auto skip = skipIntro(setting, true);
        done = co_await skip;
    } catch (...) {
    }
    // A newer open has reset the fields itself (and may be skipping already).
    if (!alive.holds() || m_fields.openSerial != serial)
        co_return;
    // A quality switch or a retry that took over meanwhile may have reopened
    // the stream before the skip's position: the next tick looks again.
    if (done && sameKey.holds())
        m_fields.introSkipDone = true;
    // Cleared after a failure too, so a later position can try again as long as
    // shouldAutoSkipIntro still agrees.
    m_fields.introSkipInFlight = false;
}

// The result says whether the matter is settled, not whether a seek took place: a zero length or a
// too short video also gives true, which stops the automatic skip from asking again. A failed seek
// or an ended session gives false.
QCoro::Task<bool> PlayerEvents::skipIntro(IntroSkipSetting setting, bool automatic)
{
    const SessionHold keep(m_context);
    const SessionGuard guard = SessionGuard::active(m_context.lock());
    if (!guard.holds())
        co_return false;
    SessionContext &context = guard.context();
    const qint64 n = setting.seconds;
    if (n <= 0) {
        context.ui->showToastAndLog(QStringLiteral("片头时长不能为 0"));
        co_return true;
    }
    const qint64 duration = wholeSeconds(context.ui->playbackTimes().duration);
    // With 90 s to skip, a 120 s video is refused and a 121 s one accepted, the same border as in
    // shouldAutoSkipIntro. A duration below 1 s counts as unknown and does not prevent the seek.
    if (duration >= 1 && n + 30 >= duration) {
        context.ui->showToastAndLog(QStringLiteral("当前视频太短，已忽略片头跳过"));
        context.appendPlayerLog(QStringLiteral("INTRO_SKIP_SHORT duration=%1 seconds=%2 automatic=%3")
                                    .arg(duration)
                                    .arg(n)
                                    .arg(logFlag(automatic)));
        co_return true;
    }
    std::optional<QString> failure;
    try {
        context.ui->dismissResumePrompt();
        context.danmaku->resetTimeline();
        // Within the try, so a missing player is reported as a failed skip.
        const std::shared_ptr<media::MediaPlayer> player = sessionPlayer(guard.contextPtr());
        auto seek = player->seek(static_cast<double>(n));
        co_await seek;
        if (!guard.holds())
            co_return false;
        // Fetched through the guard again after the wait, once it is known to hold.
        SessionContext &after = guard.context();
        // The seek moves playback to another place, so the old cache baseline would no longer be
        // comparable.
        after.recovery->restartStallWatchIfArmed();
        after.appendPlayerLog(QStringLiteral("INTRO_SKIP_SEEK automatic=%1 seconds=%2 position=%3")
                                  .arg(logFlag(automatic))
                                  .arg(n)
                                  .arg(wholeSeconds(after.ui->playbackTimes().position)));
        const QString time = formatPlaybackTime(n);
        after.ui->showToastAndLog(automatic ? QStringLiteral("已自动跳过片头 ") + time : QStringLiteral("已跳过片头 ") + time);
        co_return true;
    } catch (const std::exception &e) {
        failure = redactedErrorText(e);
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    // The session may have ended while the seek was failing; then there is nobody to tell.
    if (!guard.holds())
        co_return false;
    SessionContext &after = guard.context();
    after.appendPlayerLog(QStringLiteral("INTRO_SKIP_SEEK_ERROR ") + *failure);
    after.appendPlayerLog(QStringLiteral("INTRO_SKIP_SEEK_STACK ") + logStack());
    after.ui->showToastAndLog(QStringLiteral("跳过片头失败：") + *failure);
    // Tells runAutomaticSkip to leave the intro unmarked, so the skip stays possible.
    co_return false;
}

} // namespace tavik
