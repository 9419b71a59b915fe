#pragma once

#include "playback/media/PlayerStreams.h"
#include "playback/session/PlayRequest.h"

#include <QString>
#include <optional>

namespace tavik {

class PlayerViewState;

// The session's calls into behaviour that lives with other concerns: the
// watch page's window, focus and input handling, the player events, the
// video-output fallback and decoding checks, the performance guard, the
// watch history and the danmaku pipeline. Each does nothing until its owner
// provides it; the session works without them.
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

    // Player events: may add or replace the handlers of the player's streams
    // before they are subscribed (the session fills the three flags and the
    // times itself).
    virtual void addStreamHandlers(media::PlayerStreamHandlers &) {}

    // Video output and decoding.
    virtual void detachVideoOutputListeners() {}
    // The player's video output changed (a pipeline was made or rebuilt).
    virtual void videoOutputChanged() {}
    virtual void scheduleFallbackProbe(const QString & /*reason*/) {}
    virtual void restartStallWatchIfArmed() {}
    virtual void cancelHwdecCheck() {}
    // Performance guard.
    virtual void stopPerfGuard() {}
    // Watch history: reports the watched position of `request`.
    virtual void flushWatchHistory(const QString & /*reason*/, const std::optional<PlayRequest> & /*request*/) {}
    // Danmaku.
    virtual void cancelDanmakuEmissions() {}
    virtual void resetDanmakuTimeline() {}
};

} // namespace tavik
