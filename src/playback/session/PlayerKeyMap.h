#pragma once

namespace tavik {

class KeyboardSeek;
class SessionHooks;
class ViewerAdjustments;
class ViewerControls;

// One key event of the "player-shortcuts" focus node, in the toolkit's key
// codes and modifier bits.
struct PlayerKeyEvent {
    enum class Kind { Down, Repeat, Up };
    int key = 0;
    Kind kind = Kind::Down;
    int modifiers = 0;
    // A text input (the danmaku input) has the keyboard.
    bool textInputFocused = false;
};

// The player's key map: fullscreen keys first (they work while typing), then
// play/pause, the arrow keys' seek and hold, volume, fullscreen and the next
// episode. Returns whether the event was handled; unhandled events go on to
// the enclosing handlers.
class PlayerKeyMap {
public:
    static constexpr double kVolumeStep = 5.0;
    static constexpr double kLargeVolumeStep = 10.0;

    PlayerKeyMap(ViewerControls &controls, ViewerAdjustments &adjustments, KeyboardSeek &seek, SessionHooks &hooks);

    bool handlePlayerKey(const PlayerKeyEvent &event);

private:
    ViewerControls &m_controls;
    ViewerAdjustments &m_adjustments;
    KeyboardSeek &m_seek;
    SessionHooks &m_hooks;
};

} // namespace tavik
