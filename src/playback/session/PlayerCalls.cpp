/*
 * Runs the session's calls on its player and pipeline as coroutines, in two styles: the logged
 * helpers turn a failure into a log line, while the waits, the interpolation reset and the reopen
 * let it reach the caller. sessionPlayer is the usual way in and throws when there is no player. A
 * session can end or move to another open during a co_await, so the code copies what it needs
 * before waiting and asks its weak pointer or guard again before going on with session state.
 * reopenAtPosition joins these pieces into one ordered sequence.
 */
#include "playback/session/PlayerCalls.h"

#include "error/AppError.h"
#include "playback/log/LogValues.h"
#include "playback/log/UrlRedaction.h"
#include "playback/media/MediaCache.h"
#include "playback/media/MpvNames.h"
#include "playback/media/VideoController.h"
#include "playback/session/PlaybackProgress.h"
#include "playback/session/PlaybackRecovery.h"
#include "playback/session/SessionContext.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "settings/PlayerPreferences.h"

namespace tavik {

using namespace std::chrono_literals;

namespace {

// No time limit of its own: the open waits for the output as long as it takes.
constexpr std::chrono::milliseconds kUnlimited = 24h;
constexpr std::chrono::milliseconds kPlayerReadyLimit = 10s;

void logTo(const std::shared_ptr<SessionContext> &context, const QString &line)
{
    if (context)
        context->appendPlayerLog(line);
}

// Awaits the save and reports its failure. The session is locked again inside the handler, so a
// save that fails after the session has ended leaves no log line and no toast.
QCoro::Task<void> runSaveLogged(QCoro::Task<> saving, std::weak_ptr<SessionContext> weak, QString prefix,
                                QString toast)
{
    const SessionHold keep(weak);
    try {
        co_await saving;
    } catch (...) {
        // std::current_exception() gives the save's error only inside this handler, so the text is
        // taken first.
        const QString error = redactedErrorText(std::current_exception());
        const QString stack = logStack();
        const auto context = weak.lock();
        if (!context || !context->isPlayerActive())
            co_return;
        context->appendPlayerLog(prefix + QStringLiteral("_ERROR ") + error);
        context->appendPlayerLog(prefix + QStringLiteral("_STACK ") + stack);
        if (!toast.isEmpty() && context->ui)
            context->ui->showToastAndLog(toast);
    }
}

} // namespace

std::shared_ptr<media::MediaPlayer> sessionPlayer(const std::shared_ptr<SessionContext> &context)
{
    if (!context || !context->pipeline.player)
        throw AppError(QStringLiteral("播放器未就绪"));
    return context->pipeline.player;
}

QCoro::Task<std::optional<PipelineQueue::Turn>> takePipelineTurn(std::weak_ptr<SessionContext> weak)
{
    auto context = weak.lock();
    if (!context || !context->isPlayerActive())
        co_return std::nullopt;
    // The place in the queue is taken while the context is still locked, then the strong pointer
    // is dropped: a change waiting behind others must not keep the session alive through this
    // local.
    auto waiting = context->pipelineChanges.take();
    context.reset();
    PipelineQueue::Turn turn = co_await waiting;
    // The turn outlives a session that went meanwhile: it only holds the
    // turns' own state.
    const auto after = weak.lock();
    // The session may have ended while this change was queued. The turn then dies with this
    // coroutine and is not handed to the caller.
    if (!after || !after->isPlayerActive())
        co_return std::nullopt;
    co_return std::optional<PipelineQueue::Turn>(std::move(turn));
}

void watchReopen(const std::shared_ptr<SessionContext> &context)
{
    if (context && context->progress)
        context->progress->clearPositionSeen();
}

// Keeps to one player for the whole sequence, even if the pipeline gets another during a wait.
// Volume and interpolation are set before the open because it starts playing at once; speed and
// position follow it.
QCoro::Task<void> reopenAtPosition(SessionGuard guard, ReopenAt plan)
{
    const SessionHold keep(guard);
    if (!guard.holds())
        co_return;
    const std::shared_ptr<SessionContext> shared = guard.contextPtr();
    const std::shared_ptr<media::MediaPlayer> player = sessionPlayer(shared);
    auto settingVolume = player->setVolume(plan.volume);
    co_await settingVolume;
    auto interpolation = disableFrameInterpolation(shared);
    co_await interpolation;
    watchReopen(shared);
    auto opening = player->open(plan.url, plan.headers, true);
    co_await opening;
    // An open superseded during the wait must not arm the timeout with its old key.
    if (guard.holds() && shared->recovery)
        shared->recovery->armOpenTimeout(plan.openKey);
    // Volume is sent a second time here, together with the speed, which has not been set before in
    // this sequence. A failure is logged inside, so the position restore still follows.
    auto prefs = applyPlaybackPrefs(shared, plan.prefsReason, plan.speed, plan.volume);
    co_await prefs;
    if (!guard.holds() || !shared->recovery)
        co_return;
    auto restoring = shared->recovery->restorePlaybackPosition(plan.openKey, plan.position, plan.restoreReason);
    co_await restoring;
}

void reportSwitchFailure(const SessionGuard &guard, const QString &message, const QString &stack,
                         const QString &toastPrefix, const QString &tag)
{
    if (!guard.holds())
        return;
    SessionContext &failed = guard.context();
    failed.ui->updatePlayerUiState({.playbackError = ErrorChange::to(message)});
    failed.ui->showPlayerToast(toastPrefix + message, false);
    failed.appendPlayerLog(tag + QStringLiteral("_ERROR ") + message);
    failed.appendPlayerLog(tag + QStringLiteral("_STACK ") + stack);
}

void saveInBackgroundLogged(QCoro::Task<> saving, const std::shared_ptr<SessionContext> &context, QString prefix,
                            QString toast)
{
    // The task is dropped on purpose: a QCoro coroutine starts at once and goes on without its
    // Task object. The context is passed on as a weak pointer, so a slow save does not own the
    // session through it.
    runSaveLogged(std::move(saving), context, std::move(prefix), std::move(toast));
}

QCoro::Task<QString> getPropertyLogged(std::shared_ptr<SessionContext> context, QString name)
{
    const SessionHold keep(context);
    try {
        // Inside the try, so that a missing player is logged like a failed read and also gives the
        // empty text.
        auto player = sessionPlayer(context);
        auto reading = player->getProperty(name);
        co_return co_await reading;
    } catch (const std::exception &e) {
        logTo(context, QStringLiteral("MPV_GET_PROPERTY_ERROR ") + name + QLatin1Char(' ') + redactedErrorText(e));
    }
    co_return QString();
}

namespace {
// Sets a property through `start` (which calls the player); a failure is
// logged with the value as `shown`, never thrown.
template <typename Start>
QCoro::Task<void> setLogged(std::shared_ptr<SessionContext> context, QString name, QString shown, Start start)
{
    // `start` is a by-value parameter and therefore lives in the coroutine frame: the name and
    // value captured by the callers' lambdas stay valid while the player call is suspended.
    const SessionHold keep(context);
    try {
        auto setting = start(sessionPlayer(context));
        co_await setting;
    } catch (const std::exception &e) {
        logTo(context, QStringLiteral("MPV_SET_PROPERTY_ERROR ") + name + QLatin1Char('=') + redactUrlsInText(shown)
                           + QLatin1Char(' ') + redactedErrorText(e));
    }
}
} // namespace

QCoro::Task<void> setPropertyLogged(std::shared_ptr<SessionContext> context, QString name, QString value)
{
    const SessionHold keep(context);
    // Returned, not awaited: this function is no coroutine, and setLogged takes its own hold for
    // the wait.
    return setLogged(std::move(context), name, value, [name, value](const auto &player) { return player->setProperty(name, value); });
}

QCoro::Task<void> setPropertyListLogged(std::shared_ptr<SessionContext> context, QString name, QStringList values)
{
    const SessionHold keep(context);
    // The comma-joined text is for the error line; the player gets the list itself.
    return setLogged(std::move(context), name, values.join(QLatin1Char(',')),
                     [name, values](const auto &player) { return player->setPropertyList(name, values); });
}

QCoro::Task<void> runCommandLogged(std::shared_ptr<SessionContext> context, QStringList args)
{
    const SessionHold keep(context);
    try {
        auto player = sessionPlayer(context);
        auto running = player->command(args);
        co_await running;
    } catch (const std::exception &e) {
        logTo(context, QStringLiteral("MPV_COMMAND_ERROR ") + redactUrlsInText(args.join(QLatin1Char(' ')))
                           + QLatin1Char(' ') + redactedErrorText(e));
    }
}

QCoro::Task<void> waitForNativePlayer(std::shared_ptr<SessionContext> context, QString unsupported)
{
    const SessionHold keep(context);
    auto player = sessionPlayer(context);
    if (!player->isNative())
        throw AppError(unsupported);
    // Taken before the first wait, so that both waits concern the same pipeline.
    auto controller = context->pipeline.videoController;
    auto initializing = player->waitInitialized();
    co_await initializing;
    if (controller) {
        auto attaching = controller->waitAttached(kUnlimited);
        co_await attaching;
    }
}

QCoro::Task<void> waitPlayerReady(std::shared_ptr<media::MediaPlayer> player,
                                  std::shared_ptr<media::VideoController> controller)
{
    auto initializing = player->waitInitialized();
    co_await initializing;
    if (!controller)
        co_return;
    // The two limits are counted separately: after initialisation this can take up to 10 s for
    // attaching and another 10 s for the texture, 20 s in all.
    auto attaching = controller->waitAttached(kPlayerReadyLimit);
    co_await attaching;
    auto creating = controller->waitTextureRegistered(kPlayerReadyLimit);
    co_await creating;
}

QCoro::Task<void> applySessionSourceOptions(std::shared_ptr<SessionContext> context)
{
    const SessionHold keep(context);
    if (!context)
        co_return;
    // Everything needed is copied out first, so that the context can be released before the wait
    // below.
    media::DirectSourceContext options;
    options.cacheDir = context->mediaCacheDir;
    options.cacheBudgetBytes = media::mediaCacheBudget();
    options.compatibility = context->compatibility;
    options.hardware = context->pipeline.hardware;
    options.hwdec = context->pipeline.hwdec;
    auto player = context->pipeline.player;
    auto controller = context->pipeline.videoController;
    auto log = context->playerLogFn();
    context.reset();
    auto applying = media::applyDirectSourceOptions(player, controller, options, log);
    co_await applying;
}

QCoro::Task<void> disableFrameInterpolation(std::shared_ptr<SessionContext> context)
{
    const SessionHold keep(context);
    // The properties are written once the player is initialised and its output attached; another
    // kind of player ends here with the error.
    auto waiting = waitForNativePlayer(context, QStringLiteral("当前播放器不支持补帧"));
    co_await waiting;
    auto player = sessionPlayer(context);
    const QList<QPair<QString, QString>> values = {
        {media::mpv::vf, QString()},
        {media::mpv::interpolation, QStringLiteral("no")},
        {media::mpv::videoSync, QStringLiteral("audio")},
        {media::mpv::displayFpsOverride, QStringLiteral("0")},
        {media::mpv::videoSyncMaxVideoChange, QStringLiteral("1")},
        {media::mpv::videoSyncMaxAudioChange, QStringLiteral("0.125")},
    };
    // An index loop: structured bindings around co_await miscompile with GCC 12.
    for (qsizetype i = 0; i < values.size(); ++i) {
        // Written one after the other in list order. The first failure throws and leaves the
        // remaining properties as they were.
        auto setting = player->setProperty(values[i].first, values[i].second);
        co_await setting;
    }
}

QCoro::Task<void> applyPlaybackPrefs(std::shared_ptr<SessionContext> context, QString reason, double speed,
                                     double volume)
{
    const SessionHold keep(context);
    // Wrapping the numbers as JSON sends them through the same parsers as stored settings, so one
    // set of rules covers both.
    const double cleanVolume = parseVolume(nlohmann::ordered_json(volume));
    const double cleanSpeed = parsePlaybackSpeed(nlohmann::ordered_json(speed));
    try {
        auto player = sessionPlayer(context);
        auto settingVolume = player->setVolume(cleanVolume);
        co_await settingVolume;
        auto settingSpeed = player->setSpeed(cleanSpeed);
        co_await settingSpeed;
        // Published after the player has accepted both values. If either call throws, the UI state
        // keeps its former volume and speed.
        if (context->ui)
            context->ui->updatePlayerUiState({.volume = cleanVolume, .playbackSpeed = cleanSpeed});
        logTo(context, QStringLiteral("PLAYBACK_PREFS_APPLIED reason=%1 volume=%2 speed=%3")
                           .arg(reason, logReal(cleanVolume), logReal(cleanSpeed)));
    } catch (const std::exception &e) {
        logTo(context, QStringLiteral("PLAYBACK_PREFS_APPLY_ERROR reason=") + reason + QLatin1Char(' ')
                           + redactedErrorText(e));
        logTo(context, QStringLiteral("PLAYBACK_PREFS_APPLY_STACK ") + logStack());
    }
}

} // namespace tavik
