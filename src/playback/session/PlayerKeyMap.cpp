/*
 * Turns the player's key events into calls on playback, seek, volume and fullscreen controls.
 * handlePlayerKey filters in a fixed order: key-ups, then F11 and Escape, then text focus and the
 * Ctrl, Meta and Alt modifiers; what passes shows the controls and reaches the switch. Arrow keys
 * go through keyboardSeekShortcutAction, whose tap or hold and direction decide the arguments of
 * the seek. Asynchronous actions are started and not awaited, so a true result means the key was
 * claimed, not that its action succeeded.
 */
#include "playback/session/PlayerKeyMap.h"

#include "playback/session/FullscreenControl.h"
#include "playback/session/KeyboardSeek.h"
#include "playback/session/SessionContext.h"
#include "playback/session/ViewerAdjustments.h"
#include "playback/session/ViewerControls.h"

#include <Qt>

namespace tavik {

using namespace std::chrono_literals;

KeyboardSeekShortcutAction keyboardSeekShortcutAction(const PlayerKeyEvent &event)
{
    const bool left = event.key == Qt::Key_Left;
    if ((!left && event.key != Qt::Key_Right) || event.kind == PlayerKeyEvent::Kind::Up)
        return KeyboardSeekShortcutAction::Ignored;
    if (event.kind == PlayerKeyEvent::Kind::Down)
        return left ? KeyboardSeekShortcutAction::TapBackward : KeyboardSeekShortcutAction::TapForward;
    return left ? KeyboardSeekShortcutAction::HoldBackward : KeyboardSeekShortcutAction::HoldForward;
}

QString keyboardSeekHoldModeText(KeyboardSeekHoldMode mode)
{
    return QStringLiteral("_KeyboardSeekHoldMode.")
        + (mode == KeyboardSeekHoldMode::Forward ? QStringLiteral("forward") : QStringLiteral("backward"));
}

QString keyboardSeekShortcutActionText(KeyboardSeekShortcutAction action)
{
    // The enumerator's value is the index, so the names must keep the order of
    // KeyboardSeekShortcutAction: TapForward is 2 and gives "tapForward". A new enumerator needs
    // its name at the same position.
    static const char *const names[] = {"ignored", "tapBackward", "tapForward", "holdBackward", "holdForward"};
    return QStringLiteral("_KeyboardSeekShortcutAction.") + QLatin1String(names[int(action)]);
}

PlayerKeyMap::PlayerKeyMap(ViewerControls &controls, ViewerAdjustments &adjustments, KeyboardSeek &seek,
                           FullscreenControl &fullscreen)
    : m_controls(controls), m_adjustments(adjustments), m_seek(seek), m_fullscreen(fullscreen)
{
}

bool PlayerKeyMap::handlePlayerKey(const PlayerKeyEvent &event)
{
    const bool arrow = event.key == Qt::Key_Left || event.key == Qt::Key_Right;
    // Arrow releases are passed on before the focus and modifier checks, so a hold still gets its
    // end when a text input took the focus or Ctrl went down in the meantime.
    if (event.kind == PlayerKeyEvent::Kind::Up) {
        if (!arrow)
            return false;
        startIgnoringFailure(m_seek.handleArrowKeyUp(event.key));
        return true;
    }
    const bool down = event.kind == PlayerKeyEvent::Kind::Down;
    if (event.key == Qt::Key_F11) {
        // Repeats are claimed but do nothing; otherwise a held key would keep toggling fullscreen.
        if (down)
            startIgnoringFailure(m_fullscreen.toggleFullscreen());
        return true;
    }
    if (event.key == Qt::Key_Escape) {
        if (down)
            startIgnoringFailure(m_fullscreen.setFullscreen(false));
        return true;
    }
    if (event.textInputFocused)
        return false;
    if (event.modifiers & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))
        return false;
    m_controls.showControls();
    const bool large = event.modifiers & Qt::ShiftModifier;
    switch (event.key) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaPause:
    case Qt::Key_MediaTogglePlayPause:
        if (down)
            startIgnoringFailure(m_controls.togglePlayPause());
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const KeyboardSeekShortcutAction action = keyboardSeekShortcutAction(event);
        const bool backward =
            action == KeyboardSeekShortcutAction::TapBackward || action == KeyboardSeekShortcutAction::HoldBackward;
        const bool hold =
            action == KeyboardSeekShortcutAction::HoldBackward || action == KeyboardSeekShortcutAction::HoldForward;
        // Shift+Left arrives at the seek as -30000 ms, a plain Right as +5000 ms.
        const std::chrono::milliseconds step = large ? 30s : 5s;
        startIgnoringFailure(m_seek.seekByKeyboard(
            event.key, backward ? KeyboardSeekHoldMode::Backward : KeyboardSeekHoldMode::Forward, hold,
            backward ? -step : step));
        return true;
    }
    case Qt::Key_Up:
        // Unlike the toggles, volume does not test for a first press, so a held key goes on
        // stepping: three events of a plain Up ask for 5.0 three times.
        m_adjustments.stepVolume(large ? kLargeVolumeStep : kVolumeStep);
        return true;
    case Qt::Key_Down:
        m_adjustments.stepVolume(large ? -kLargeVolumeStep : -kVolumeStep);
        return true;
    case Qt::Key_F:
        if (down)
            startIgnoringFailure(m_fullscreen.toggleFullscreen());
        return true;
    case Qt::Key_N:
    case Qt::Key_MediaNext:
        if (down)
            m_controls.requestNextEpisode();
        return true;
    default:
        return false;
    }
}

} // namespace tavik
