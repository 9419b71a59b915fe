#pragma once

#include "playback/ui/KeyboardHoldState.h"

#include <QString>

namespace tavik {

class FullscreenControl;
class KeyboardSeek;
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

// What an arrow key event asks of the keyboard seek: a key-down taps, a
// key-repeat holds; every other key is ignored here.
enum class KeyboardSeekShortcutAction { Ignored, TapBackward, TapForward, HoldBackward, HoldForward };

KeyboardSeekShortcutAction keyboardSeekShortcutAction(const PlayerKeyEvent &event);
// "_KeyboardSeekHoldMode.forward", "_KeyboardSeekShortcutAction.tapBackward" …
QString keyboardSeekHoldModeText(KeyboardSeekHoldMode mode);
QString keyboardSeekShortcutActionText(KeyboardSeekShortcutAction action);

// The player's key map: fullscreen keys first (they work while typing), then
// play/pause, the arrow keys' seek and hold, volume, fullscreen and the next
// episode. Returns whether the event was handled; unhandled events go on to
// the enclosing handlers.
class PlayerKeyMap {
public:
    static constexpr double kVolumeStep = 5.0;
    static constexpr double kLargeVolumeStep = 10.0;

    PlayerKeyMap(ViewerControls &controls, ViewerAdjustments &adjustments, KeyboardSeek &seek,
                 FullscreenControl &fullscreen);

    bool handlePlayerKey(const PlayerKeyEvent &event);

private:
    ViewerControls &m_controls;
    ViewerAdjustments &m_adjustments;
    KeyboardSeek &m_seek;
    FullscreenControl &m_fullscreen;
};

} // namespace tavik
