#pragma once

#include "platform/DisplaySleepGuard.h"

#include <memory>
#include <optional>

namespace tavik {

class NativeCursor;
struct SessionContext;

// The session's playing, buffering and completed flags and what follows from
// them: the published PlaybackFlags, the display sleep guard (on exactly
// while playing and not completed) and the hiding of the mouse cursor over
// the playing video.
class PlaybackFlagsControl {
public:
    PlaybackFlagsControl(SessionContext &context, std::unique_ptr<platform::DisplayWakeLock> wakeLock,
                         NativeCursor &cursor);

    bool playing() const { return m_playing; }
    bool buffering() const { return m_buffering; }
    bool completed() const { return m_completed; }

    // An absent flag keeps its value. Publishes only a change; false (and
    // nothing changed) when the player is not active.
    bool updatePlaybackFlags(std::optional<bool> playing, std::optional<bool> buffering,
                             std::optional<bool> completed);

    // Brings the guard in line with the flags without waiting for the
    // system; each change writes one "DISPLAY_SLEEP_GUARD" line with its
    // outcome once the system answered.
    void updateDisplaySleepGuard();
    void releaseDisplaySleepGuard() { m_sleepGuard.set(false); }
    const platform::DisplaySleepGuard &displaySleepGuard() const { return m_sleepGuard; }

    // Hidden exactly while the pointer is over the player, playing, not
    // buffering, not completed and the controls hidden; the host is told
    // only of a change.
    void updateCursorHiding();
    bool pointerInPlayer() const { return m_pointerInPlayer; }
    void setPointerInPlayer(bool inside);
    NativeCursor &cursor() { return m_cursor; }

private:
    SessionContext &m_context;
    platform::DisplaySleepGuard m_sleepGuard;
    NativeCursor &m_cursor;
    bool m_playing = false;
    bool m_buffering = true;
    bool m_completed = false;
    bool m_pointerInPlayer = false;
};

} // namespace tavik
