#pragma once

#include "playback/media/PlayerStreams.h"

#include <QCoro/QCoroTask>
#include <QPointF>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace tavik {

class SessionHooks;
struct DecodeFields;
struct SessionContext;
struct ViewerFields;

// What the viewer does to the player from the watch page: showing and hiding
// the controls, pointer activity, play/pause, the next episode, the resume
// prompt's button, the decode guide's close, the end of a keyboard hold, and
// the page being covered by another. One per session, made by its set-up;
// every operation does nothing once the view is no longer active.
class ViewerControls {
public:
    static constexpr std::chrono::milliseconds kControlsHideDelay{2500};
    // Pointer moves shorter than this, while the controls show, are not activity.
    static constexpr double kPointerSlop = 2.0;
    // While the controls show, pointer activity restarts their hiding at most this often.
    static constexpr std::chrono::milliseconds kPointerActivityInterval{120};

    ViewerControls(std::shared_ptr<SessionContext> context, ViewerFields &viewer, DecodeFields &decode,
                   std::shared_ptr<SessionHooks> hooks);

    // --- the controls ---
    // Cancels the pending hide, shows the controls (publishing the position
    // at once), applies the cursor rule and re-arms the hide.
    void showControls();
    // Arms the 2.5 s hide while playing, not buffering, not completed, with the
    // pointer off the bar, no popover open and the danmaku input unfocused; the
    // same holds when it fires. The session's playing and buffering handlers
    // call it too, so this is the one timer of the controls.
    void scheduleControlsAutoHide();
    void setControlsPopoverOpen(bool open);
    bool controlsPopoverOpen() const { return m_popoverOpen; }
    void setDanmakuInputFocused(bool focused);
    bool danmakuInputFocused() const { return m_danmakuInputFocused; }
    // The pointer is over the control bar: the controls show and stay.
    void setPointerOnControls(bool on);
    // A pointer event over the player at `position` (view coordinates).
    void handlePointerActivity(QPointF position);
    // The pointer entered (true) or left the player view.
    void setPointerInside(bool inside);

    // --- playback ---
    // Pauses while playing, else plays; a failed command changes nothing.
    QCoro::Task<void> togglePlayPause();
    // The watch page's next episode, or the toast "没有下一集" without one.
    void requestNextEpisode();
    bool hasNextEpisode() const;

    // --- keyboard hold ---
    // Ends a hold of the arrow keys (`key` none: whichever is held).
    QCoro::Task<void> cancelKeyboardHold(bool clearPending = true, std::optional<int> key = std::nullopt);

    // --- overlays ---
    // The resume prompt's "续播": jumps to the saved position.
    QCoro::Task<void> resumeFromPrompt();
    void closeDecodeGuide();

    // --- the page ---
    // Another page opened above this one: the player pauses and is held
    // paused until the page is on top again, which finds it paused with its
    // controls up; window events are for the page on top only.
    void setCovered(bool covered);
    bool covered() const;

private:
    bool active() const;
    bool mayHideControls() const;
    void hideControlsIfStillIdle();

    std::shared_ptr<SessionContext> m_context;
    ViewerFields &m_viewer;
    DecodeFields &m_decode;
    std::shared_ptr<SessionHooks> m_hooks;
    bool m_popoverOpen = false;
    bool m_danmakuInputFocused = false;
    std::optional<QPointF> m_lastPointerPosition;
    qint64 m_lastControlsShowMs = 0;
};

} // namespace tavik
