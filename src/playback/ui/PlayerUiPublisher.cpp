/*
 * Applies requested changes to the observable values and keeps the session's copies in step with
 * them. UI and toast changes start from the published state, and the copies are then refreshed
 * from the result. One-shot timers end a toast, end the resume prompt and deliver a delayed
 * position; their callbacks ask isActive again, because the player may have ended while they
 * waited. A failure flag decides whether a self-hiding toast may be shown.
 */
#include "playback/ui/PlayerUiPublisher.h"

#include "playback/log/PlayerLog.h"
#include "playback/log/UrlRedaction.h"

#include <QQmlEngine>

namespace tavik {

namespace {

// An absent change and a clearing change pass through as they are, so "keep" and "clear" stay
// distinct.
std::optional<ErrorChange> redacted(const std::optional<ErrorChange> &change)
{
    if (!change || !change->value)
        return change;
    return ErrorChange::to(redactUrlsInText(*change->value));
}

} // namespace

PlayerUiPublisher::PlayerUiPublisher(std::function<bool()> isActive, PlayerLog *log)
    : m_isActive(std::move(isActive)), m_log(log), m_notifiers(std::make_unique<PlayerUiNotifiers>())
{
    // The views only borrow the notifiers; the player's tear-down ends them.
    QQmlEngine::setObjectOwnership(m_notifiers.get(), QQmlEngine::CppOwnership);
}

// The timer callbacks capture `this`, so none may stay armed past this point.
PlayerUiPublisher::~PlayerUiPublisher() { cancelTimers(); }

bool PlayerUiPublisher::updatePlayerUiState(const PlayerUiChange &given, bool rememberSpeed)
{
    if (!isActive())
        return false;
    PlayerUiChange change = given;
    change.playbackError = redacted(given.playbackError);
    // Built on the published state, not on the session copy, whose speed and error may differ from
    // what the views show.
    const PlayerUiState next = applyChange(m_notifiers->uiState(), change);
    m_notifiers->setUiState(next);

    // The failure is over once its error goes.
    if (change.playbackError && !change.playbackError->value)
        m_failureShown = false;
    // Saved before the whole state is copied over it. With an own speed of 1.5, publishing 2.0
    // without remembering shows 2.0 to the views and leaves 1.5 here.
    const double ownSpeed = m_copies.ui.playbackSpeed;
    m_copies.ui = next;
    if (!rememberSpeed || !change.givenSpeed())
        m_copies.ui.playbackSpeed = ownSpeed;
    return true;
}

bool PlayerUiPublisher::updateToastState(const ToastChange &given)
{
    if (!isActive())
        return false;
    ToastChange change = given;
    if (change.message)
        change.message = redactUrlsInText(*change.message);
    change.error = redacted(given.error);
    const ToastState next = applyChange(m_notifiers->toast(), change);
    m_notifiers->setToast(next);
    m_copies.statusMessage = next.message;
    // Written on every toast change, even one that names no error; the toast's resulting error
    // becomes the session's.
    m_copies.ui.playbackError = next.error;
    m_copies.resumePromptVisible = next.resumePromptVisible;
    m_copies.resumeSeconds = next.resumeSeconds;
    return true;
}

bool PlayerUiPublisher::showPlayerToast(const QString &message, bool autoHide)
{
    if (!isActive())
        return false;
    // An empty self-hiding message is held too, but leaves no log line.
    if (autoHide && m_failureShown) {
        if (!message.isEmpty() && m_log)
            m_log->appendPlayerLog(QStringLiteral("TOAST_HELD ") + redactUrlsInText(message));
        return true;
    }
    // A status of the program's own that stays (a new open, a retry) takes
    // over from the failure.
    m_failureShown = false;
    // Otherwise the previous toast's timer could still fire during this one.
    m_toastTimer.cancel();
    // With the session's current error: a status message never clears it.
    updateToastState({.message = message, .error = ErrorChange{m_copies.ui.playbackError}});
    // The published text, already redacted; comparing the raw message in the callback could miss.
    const QString shown = m_copies.statusMessage;
    if (!shown.isEmpty() && autoHide) {
        m_toastTimer.start(kToastDuration, [this, shown] {
            // updateToastState can replace the message without touching this timer, so only the
            // text it was started for is hidden.
            if (isActive() && m_copies.statusMessage == shown)
                showPlayerToast(QString());
        });
    }
    return true;
}

bool PlayerUiPublisher::showFailure(const QString &error, const QString &toast)
{
    // The error goes first, because showPlayerToast hands the session's current error on to the
    // toast. Without auto-hide the toast also gets past an earlier failure.
    if (!updatePlayerUiState({.playbackError = ErrorChange::to(error)}) || !showPlayerToast(toast, false))
        return false;
    // Set last, since showPlayerToast clears the flag.
    m_failureShown = true;
    return true;
}

bool PlayerUiPublisher::showToastAndLog(const QString &message, bool autoHide)
{
    const bool held = autoHide && m_failureShown;
    if (!showPlayerToast(message, autoHide))
        return false;
    // The held text has its own log line; statusMessage still carries the failure's text.
    if (held)
        return true;
    if (m_log)
        m_log->appendPlayerLog(QStringLiteral("ui ") + m_copies.statusMessage);
    return true;
}

void PlayerUiPublisher::resetResumeOffer(int seconds)
{
    m_resumeTimer.cancel();
    // 4 seconds count as handled at once, 5 can still be offered; showResumePrompt uses the same
    // limit.
    m_resumeHandled = seconds < 5;
    updateToastState({.resumePromptVisible = false, .resumeSeconds = seconds});
}

void PlayerUiPublisher::showResumePrompt()
{
    if (m_resumeHandled || m_copies.resumeSeconds <= 4)
        return;
    m_resumeTimer.cancel();
    if (!updateToastState({.resumePromptVisible = true}))
        return;
    m_resumeTimer.start(kResumePromptDuration, [this] {
        if (isActive() && m_copies.resumePromptVisible)
            dismissResumePrompt();
    });
}

void PlayerUiPublisher::dismissResumePrompt()
{
    // Keeps the prompt from returning until resetResumeOffer brings a new offer.
    m_resumeHandled = true;
    m_resumeTimer.cancel();
    if (m_copies.resumePromptVisible)
        updateToastState({.resumePromptVisible = false});
}

void PlayerUiPublisher::storePlaybackTimes(std::optional<std::chrono::microseconds> position,
                                           std::optional<std::chrono::microseconds> duration,
                                           std::optional<std::chrono::microseconds> buffered)
{
    // An absent value keeps the stored one.
    m_times.position = position.value_or(m_times.position);
    m_times.duration = duration.value_or(m_times.duration);
    m_times.buffered = buffered.value_or(m_times.buffered);
}

void PlayerUiPublisher::publishPlaybackPosition(bool force)
{
    // Even a forced call publishes nothing while the controls are hidden; the stored times stay
    // ready for a call after they return.
    if (!m_copies.controlsVisible) {
        m_positionTimer.cancel();
        return;
    }
    const qint64 nowMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::instance().monotonic()).count();
    // A negative stamp means nothing was published yet, so the first call passes. After a publish
    // at 1000 ms, a call at 1100 arms the timer for 1350, and further calls leave it running. A
    // call from 1250 on publishes directly and cancels it. The timer sends the times stored when
    // it fires.
    if (!force && m_lastPositionPublishMs >= 0
        && nowMs - m_lastPositionPublishMs < kPositionInterval.count()) {
        if (!m_positionTimer.isActive()) {
            m_positionTimer.start(kPositionInterval, [this] {
                if (isActive())
                    publishPlaybackPosition(true);
            });
        }
        return;
    }
    m_positionTimer.cancel();
    m_lastPositionPublishMs = nowMs;
    m_notifiers->setPosition(m_times);
}

void PlayerUiPublisher::setControlsVisible(bool visible)
{
    // The copy changes first, so a slot that publishes the position already passes the visibility
    // test.
    m_copies.controlsVisible = visible;
    m_notifiers->setControlsVisible(visible);
}

void PlayerUiPublisher::cancelTimers()
{
    m_toastTimer.cancel();
    m_resumeTimer.cancel();
    m_positionTimer.cancel();
}

// The object itself stays alive and readable; only publishing stops.
void PlayerUiPublisher::disposePlayerUiNotifiers() { m_notifiers->dispose(); }

} // namespace tavik
