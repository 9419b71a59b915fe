#pragma once

#include "time/OneShotTimer.h"
#include "playback/ui/PlayerUiNotifiers.h"

#include <chrono>
#include <functional>
#include <memory>

namespace tavik {

class PlayerLog;

// The session's own copies of what was last published, which the engine and
// the handlers read instead of the observables.
struct PlayerUiCopies {
    // The last published UI state, with two differences: playbackSpeed is the
    // player's own speed (a speed published without being remembered leaves
    // it), and playbackError is the session's current error, shared with the
    // toast's error: whichever of the two was written last.
    PlayerUiState ui;
    QString statusMessage = QStringLiteral("正在获取播放源...");
    bool resumePromptVisible = false;
    int resumeSeconds = 0;
    bool controlsVisible = true;

    const std::optional<QString> &lastError() const { return ui.playbackError; }
};

// Publishes the player's view state for one player view: the notifiers, the
// session copies, the toast, the resume prompt and the throttled position.
// Owned by the player view's state object, which forwards to it. Everything
// is refused once `isActive` (mounted and not disposed) turns false. Toast and
// error texts are published with their addresses redacted. Main thread only.
class PlayerUiPublisher {
public:
    static constexpr std::chrono::milliseconds kToastDuration{2200};
    static constexpr std::chrono::milliseconds kResumePromptDuration{5000};
    static constexpr std::chrono::milliseconds kPositionInterval{250};

    // `log` receives the lines of `showToastAndLog`; it may be null.
    PlayerUiPublisher(std::function<bool()> isActive, PlayerLog *log);
    ~PlayerUiPublisher();
    PlayerUiPublisher(const PlayerUiPublisher &) = delete;
    PlayerUiPublisher &operator=(const PlayerUiPublisher &) = delete;

    PlayerUiNotifiers *notifiers() const { return m_notifiers.get(); }
    const PlayerUiCopies &copies() const { return m_copies; }
    bool isActive() const { return m_isActive(); }

    bool updatePlayerUiState(const PlayerUiChange &change, bool rememberSpeed = true);
    bool updateToastState(const ToastChange &change);
    // An informational (self-hiding) toast never replaces a failure that is
    // shown: it is only logged ("TOAST_HELD <text>"), and the call still
    // answers whether the player is active.
    bool showPlayerToast(const QString &message, bool autoHide = true);
    bool showToastAndLog(const QString &message, bool autoHide = true);
    // A failure: `error` becomes the playback error and `toast` stays until
    // the viewer acts (a new open or status, or the error cleared).
    bool showFailure(const QString &error, const QString &toast);
    // The toast shown is a failure of showFailure.
    bool failureShown() const { return m_failureShown; }

    // A new source's resume offer: the prompt hidden, the seconds stored, and
    // handled from the start when there is nothing worth resuming (under 5 s).
    void resetResumeOffer(int seconds);
    void showResumePrompt();
    void dismissResumePrompt();
    bool resumeHandled() const { return m_resumeHandled; }

    // The session's position values; only `publishPlaybackPosition` shows them.
    void storePlaybackTimes(std::optional<std::chrono::microseconds> position,
                            std::optional<std::chrono::microseconds> duration,
                            std::optional<std::chrono::microseconds> buffered);
    const PlaybackPosition &playbackTimes() const { return m_times; }
    void publishPlaybackPosition(bool force);

    // The controls' visibility: session copy and observable together.
    void setControlsVisible(bool visible);

    // Tear-down: the toast, resume and position timers.
    void cancelTimers();
    void disposePlayerUiNotifiers();

private:
    std::function<bool()> m_isActive;
    PlayerLog *m_log;
    std::unique_ptr<PlayerUiNotifiers> m_notifiers;
    PlayerUiCopies m_copies;
    PlaybackPosition m_times;
    qint64 m_lastPositionPublishMs = -1;
    bool m_resumeHandled = false;
    bool m_failureShown = false;
    OneShotTimer m_toastTimer;
    OneShotTimer m_resumeTimer;
    OneShotTimer m_positionTimer;
};

} // namespace tavik
