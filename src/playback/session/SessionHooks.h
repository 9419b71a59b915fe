#pragma once

#include "playback/media/PlayerStreams.h"
#include "playback/session/PlayRequest.h"
#include "settings/PlayerPreferences.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <optional>

namespace tavik {

class PlayerViewState;

// The session's calls into behaviour that lives with other concerns: the
// watch page's window, focus and input handling, the video surface and the
// danmaku pipeline. Each does
// nothing until its owner provides it; the session works without them.
class SessionHooks {
public:
    virtual ~SessionHooks() = default;

    // The watch page.
    virtual void addWindowListener(PlayerViewState &) {}
    virtual void removeWindowListener(PlayerViewState &) {}
    // Focus of the danmaku input: shows the controls, and schedules their
    // hiding when it is lost.
    virtual void listenDanmakuInputFocus() {}
    // The danmaku input's text and focus and the "player-shortcuts" focus.
    virtual void disposeInputs() {}
    // Hands the keyboard to the player's shortcuts after the next frame.
    virtual void focusPlayerShortcutsAfterNextFrame() {}
    // The page's layout follows the player's fullscreen: its title bar and
    // side panel go in fullscreen.
    virtual void setPanelFullscreen(bool /*fullscreen*/) {}
    // Ends a running keyboard hold-to-seek before an open.
    virtual QCoro::Task<void> cancelKeyboardHold() { co_return; }

    // The player's video output changed (a pipeline was made or rebuilt).
    virtual void videoOutputChanged() {}

    // Danmaku.
    virtual void cancelDanmakuEmissions() {}
    virtual void resetDanmakuTimeline() {}
};

} // namespace tavik
