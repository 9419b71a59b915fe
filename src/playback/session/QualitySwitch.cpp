/*
 * Moves a running playback to another quality of the same request. A choice that needs membership
 * passes the gates first; the switch proper then refreshes the options, waits for its turn in the
 * pipeline queue, reopens the player near the old position and puts speed, volume and enhancement
 * back. The open key decides who may go on: it is first a pending key, then the key of the address
 * really played, and a step whose guard no longer holds returns silently. A refusal at the gates
 * comes before any key changes, so the current open stays in force.
 */
#include "playback/session/QualitySwitch.h"

#include "playback/media/MediaPlayer.h"
#include "playback/media/PlayerStreams.h"

#include "playback/log/LogValues.h"
#include "playback/log/UrlRedaction.h"
#include "playback/media/MediaPlayer.h"
#include "playback/session/DecodePolicy.h"
#include "playback/session/PerfGuard.h"
#include "playback/session/PictureEnhancement.h"
#include "playback/session/PlaybackFlagsControl.h"
#include "playback/session/PlaybackProgress.h"
#include "playback/session/PlaybackRecovery.h"
#include "playback/session/PlayerCalls.h"
#include "playback/session/ProbeState.h"
#include "playback/session/SessionContext.h"
#include "playback/session/SessionDanmaku.h"
#include "playback/session/SessionHooks.h"
#include "playback/session/UhdNotice.h"
#include "playback/session/VideoFallback.h"
#include "playback/source/QualityChoice.h"
#include "playback/ui/PlayerUiPublisher.h"
#include "services/LoginDialogHook.h"
#include "services/Membership.h"

namespace tavik {

namespace {

// Pauses once the change of the pipeline running now (an open, a reload, a
// compatibility reopen) has ended, so that its reopen, which plays at once,
// does not undo the pause. The queue is not held meanwhile.
QCoro::Task<void> pauseAfterRunningChange(std::weak_ptr<SessionContext> weak)
{
    const SessionHold keep(weak);
    auto waiting = takePipelineTurn(weak);
    std::optional<PipelineQueue::Turn> turn = co_await waiting;
    const auto context = liveSession(weak);
    if (!turn || !context || !context->pipeline.player)
        co_return;
    auto pausing = context->pipeline.player->pause();
    // The pause is called while the turn is held, and the turn goes back before the result is
    // awaited, so the next change need not wait for the player's reply.
    turn.reset();
    co_await pausing;
}

// A gate stops playback: at once, and again after what runs now; it stays
// paused when the switch does not happen.
void pausePlayer(SessionContext &context)
{
    if (context.pipeline.player)
        startIgnoringFailure(context.pipeline.player->pause());
    if (context.pipelineChanges.busy())
        startIgnoringFailure(pauseAfterRunningChange(context.weak_from_this()));
}

// Runs the save to its end; a failed save keeps the old preference and is
// written to the player log.
QCoro::Task<void> saveLogged(QualitySwitch::QualitySaver saver, QString label, std::weak_ptr<SessionContext> weak)
{
    // The caller does not wait for this coroutine, so the saver, the label and the pointer are
    // taken by value and live in its own frame until the save ends.
    const SessionHold keep(weak);
    try {
        auto saving = saver(label);
        co_await saving;
    } catch (const std::exception &e) {
        if (const auto context = weak.lock(); context && context->isPlayerActive())
            context->appendPlayerLog(QStringLiteral("QUALITY_SAVE_ERROR ") + redactedErrorText(e));
    }
}

} // namespace

// The context is kept as a weak pointer, so each use has to lock it and cope with a session that
// is gone. An empty saver is allowed: the preference is then not saved.
QualitySwitch::QualitySwitch(std::shared_ptr<SessionContext> context, QObject *dialogContext,
                             SessionRefresher refresher, QualitySaver saver)
    : m_context(std::move(context)), m_dialogContext(dialogContext), m_refresher(std::move(refresher)),
      m_saver(std::move(saver))
{
}

// For request key R, label 1080P and address U this gives R|quality-pending|1080P|U. It differs
// from the final R|quality|1080P|U even when the refresh changes nothing, so setting the final key
// always ends the pending guard.
QString QualitySwitch::pendingKeyOf(const QString &requestKey, const QualityOption &option)
{
    return requestKey + QStringLiteral("|quality-pending|") + option.label + QLatin1Char('|') + option.url;
}

QString QualitySwitch::switchKeyOf(const QString &requestKey, const QualityOption &option)
{
    return requestKey + QStringLiteral("|quality|") + option.label + QLatin1Char('|') + option.url;
}

// Gives kProbeDefaultKey when the session is gone or its request yields no key, so callers need no
// case of their own for that.
QString QualitySwitch::requestKey() const
{
    const auto context = m_context.lock();
    return context ? playRequestKey(context->request()).value_or(kProbeDefaultKey) : kProbeDefaultKey;
}

// A refresh that throws or yields null is not fatal: the viewer session already known is returned
// instead. The caller must still test the result for null and for a sign-in.
QCoro::Task<SessionPtr> QualitySwitch::refreshViewerSession()
{
    const SessionHold keep(m_context);
    const SessionGuard guard = SessionGuard::active(m_context.lock());
    // Copied before the wait, because the context may be out of reach afterwards. If it is still
    // there, its current value wins over this copy, as a login may have replaced it meanwhile.
    const SessionPtr remembered = guard.holds() ? guard.context().viewerSession : emptySession();
    try {
        auto refresh = m_refresher();
        SessionPtr fresh = co_await refresh;
        if (fresh) {
            if (guard.holds())
                guard.context().viewerSession = fresh;
            co_return fresh;
        }
    } catch (const std::exception &e) {
        guard.appendPlayerLog(QStringLiteral("AUTH_REFRESH_ERROR ") + redactedErrorText(e));
    }
    co_return guard.holds() ? guard.context().viewerSession : remembered;
}

// Compares labels only: choosing 1080P while 1080P is in force does nothing, even if the option
// carries another address. Options not marked vipOnly skip the gates and the session refresh.
QCoro::Task<void> QualitySwitch::switchQuality(QualityOption option, bool savePreference)
{
    const SessionHold keep(m_context);
    {
        const auto context = m_context.lock();
        if (!context || !context->isPlayerActive() || option.label == context->qualityLabel)
            co_return;
    }
    if (option.vipOnly) {
        auto gates = passMembershipGates(option);
        if (!co_await gates)
            co_return;
    }
    auto switching = runSwitch(std::move(option), savePreference);
    co_await switching;
}

// Returns true when the switch may go ahead. A viewer who is not signed in gets the login dialog
// and a refusal; one signed in without VIP must confirm the notice, unless that was done earlier
// in this run. Both dialogs pause playback first, and nothing here resumes it after a refusal.
QCoro::Task<bool> QualitySwitch::passMembershipGates(QualityOption option)
{
    const SessionHold keep(m_context);
    const SessionGuard guard = SessionGuard::active(m_context.lock());
    auto refreshing = refreshViewerSession();
    const SessionPtr session = co_await refreshing;
    if (!guard.holds())
        co_return false;
    SessionContext &context = guard.context();
    if (!session || !session->loggedIn) {
        pausePlayer(context);
        context.ui->showToastAndLog(QStringLiteral("切换") + option.label + QStringLiteral("需要先登录"));
        // Not resumed after the sign-in: the viewer chooses the option again.
        showLoginDialog(m_dialogContext, [weak = m_context](SessionPtr fresh) {
            // The dialog can outlast the session, so the callback holds it weakly and stores
            // nothing once it is disposed or when the login yields null.
            if (const auto current = weak.lock(); current && !current->disposed && fresh)
                current->viewerSession = std::move(fresh);
        });
        co_return false;
    }
    const qint64 channel = context.request() ? context.request()->channelId : 0;
    if (!isSignedInWithoutVip(*session, channel) || uhdNoticeConfirmedThisRun())
        co_return true;
    pausePlayer(context);
    context.ui->showToastAndLog(option.label + QStringLiteral("将在倒计时后开放"));
    auto notice = showUhdNoticeDialog(m_dialogContext);
    const bool confirmed = co_await notice;
    if (!guard.holds())
        co_return false;
    if (!confirmed)
        co_return false;
    // Recorded only after a yes within a live session, so a declined notice is asked again at the
    // next attempt.
    confirmUhdNoticeForThisRun();
    co_return true;
}

QCoro::Task<void> QualitySwitch::runSwitch(QualityOption option, bool savePreference)
{
    const SessionHold keep(m_context);
    const std::shared_ptr<SessionContext> start = m_context.lock();
    if (!start || !start->isPlayerActive())
        co_return;
    // Built from the request and not from the open key in force, so repeated switches do not pile
    // suffix upon suffix.
    const QString base = requestKey();
    // The pending key stops what runs for the open before (an older switch
    // among them) at its next check.
    start->openKey = pendingKeyOf(base, option);
    // Also cancels the fallback and audio timers, so no probe of the old source fires while the
    // options are being fetched.
    start->probe->resetProbeState();
    start->ui->showPlayerToast(QStringLiteral("正在切换清晰度..."), false);
    // Must follow the assignment of the pending key, since the guard is tied to the key in force
    // when it is made.
    const SessionGuard pending = SessionGuard::forOpen(start);

    auto refreshOptions = start->recovery->refreshPlaybackOptions(QStringLiteral("quality-switch"));
    const std::optional<QualityOptionList> refreshed = co_await refreshOptions;
    if (!pending.holds())
        co_return;
    // The reopen is a change of the pipeline: it waits for the one running.
    auto waiting = takePipelineTurn(m_context);
    // Held in a local until the coroutine ends, so other changes of the pipeline wait through the
    // open, the restore and the enhancement as well.
    const std::optional<PipelineQueue::Turn> turn = co_await waiting;
    if (!turn || !pending.holds())
        co_return;
    SessionContext &context = pending.context();
    QualityOption chosen = option;
    if (refreshed && *refreshed) {
        // The refreshed entry with the same label replaces the viewer's option, and its address
        // may differ. With no list or no match, the option is played as it was chosen and the
        // published list stays.
        if (const auto match = findQualityByLabel(**refreshed, option.label, true)) {
            chosen = *match;
            context.ui->updatePlayerUiState({.qualityOptions = *refreshed});
        }
    }
    const QString switchKey = switchKeyOf(base, chosen);
    context.openKey = switchKey;
    context.progress->clearPositionSeen();
    if (context.pipeline.player)
        context.pipeline.player->streams().expectNewFile();
    // Clears whatever was recorded during the two waits since the first reset.
    context.probe->resetProbeState();
    // Read before the reopen, while the times still belong to the old source. Both the start
    // offset and the later restore use this value.
    const std::chrono::microseconds position = context.ui->playbackTimes().position;
    // This guard ends with the next change of key, while the one below asks only for an active
    // session. Both are needed, because the steps right after the open must run even if the key
    // has moved on.
    const SessionGuard guard = SessionGuard::forOpen(pending.contextPtr());
    const SessionGuard alive = SessionGuard::active(pending.contextPtr());

    try {
        context.qualityLabel = chosen.label;
        context.ui->updatePlayerUiState({.qualityLabel = chosen.label, .playbackError = ErrorChange::clear()});
        if (context.flags->updatePlaybackFlags(std::nullopt, true, std::nullopt))
            context.danmaku->syncWithPlayback();
        context.ui->showPlayerToast(QStringLiteral("正在切换清晰度..."), false);
        context.danmaku->resetTimeline();
        context.appendPlayerLog(QStringLiteral("QUALITY_SWITCH %1 %2 position=%3ms")
                                    .arg(chosen.label, redactUrl(chosen.url))
                                    .arg(wholeMs(position)));
        // Volume and speed are noted before the waits and handed back after the open, so the new
        // source plays with the viewer's values.
        const double volume = context.ui->copies().ui.volume;
        const double speed = context.ui->copies().ui.playbackSpeed;

        auto hwdec = context.decoding->applyHwdecPolicy(chosen.label, QStringLiteral("quality-switch"), true);
        co_await hwdec;
        if (!guard.holds())
            co_return;
        // Stored only after the key has proved unchanged, so an overtaken switch does not
        // overwrite the source of a newer open.
        guard.context().probe->rememberActiveSource(chosen.headers, chosen.label, chosen.url);
        auto uhd = guard.context().enhancement->autoDisableEnhanceFor4k();
        co_await uhd;
        if (!guard.holds())
            co_return;
        const std::shared_ptr<media::MediaPlayer> player = sessionPlayer(guard.contextPtr());
        std::optional<double> startAt;
        // The player takes seconds: a position of 90500000 µs, if above the threshold, becomes
        // 90.5. At or below the threshold no offset is passed.
        if (position.count() > kKeepPositionAboveUs)
            startAt = double(position.count()) / 1e6;
        auto opening = player->open(chosen.url, chosen.headers, true, startAt);
        co_await opening;
        // Once opened, the switch follows through to the position restore
        // whatever became of the key, but never past the session's end.
        if (!alive.holds())
            co_return;
        const std::shared_ptr<SessionContext> shared = alive.contextPtr();
        shared->recovery->armOpenTimeout(switchKey);
        // Reached only when the open did not throw, so a quality that failed to open is not saved.
        // The save runs alongside and cannot fail the switch.
        if (savePreference && m_saver)
            startIgnoringFailure(saveLogged(m_saver, chosen.label, m_context));
        auto prefs = applyPlaybackPrefs(shared, QStringLiteral("quality-switch"), speed, volume);
        co_await prefs;
        if (!alive.holds())
            co_return;
        auto restore = shared->recovery->restorePlaybackPosition(switchKey, position, QStringLiteral("quality-switch"));
        co_await restore;
        if (!guard.holds())
            co_return;
        // The mode is read now and not before the open, so a change made during the waits is
        // respected.
        auto enhancing = guard.context().enhancement->applyEnhancement(guard.context().ui->copies().ui.enhanceMode, false);
        co_await enhancing;
        if (!guard.holds())
            co_return;
        // The success message and the new probes belong to the switch still in force, hence the
        // check of the key just before.
        SessionContext &done = guard.context();
        done.ui->updatePlayerUiState({.playbackError = ErrorChange::clear()});
        done.ui->showPlayerToast(QStringLiteral("已切换到 ") + chosen.label);
        done.perfGuard->startPerfProbe(QStringLiteral("quality-switch"));
        done.fallback->scheduleFallbackProbe(chosen.headers, switchKey, chosen.label, QStringLiteral("quality-switch"),
                                             chosen.url);
        done.appendPlayerLog(QStringLiteral("quality switch ok"));
    } catch (const std::exception &e) {
        // An exception from the steps in the try block ends here, and its text is stripped of
        // addresses before it is passed on.
        reportSwitchFailure(guard, redactUrlsInText(redactedErrorText(e)), logStack(), QStringLiteral("切换清晰度失败："),
                            QStringLiteral("QUALITY_SWITCH"));
    }
}

} // namespace tavik
