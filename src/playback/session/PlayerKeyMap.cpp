#include "playback/session/PlayerKeyMap.h"

#include "playback/session/KeyboardSeek.h"
#include "playback/session/SessionContext.h"
#include "playback/session/SessionHooks.h"
#include "playback/session/ViewerAdjustments.h"
#include "playback/session/ViewerControls.h"

#include <Qt>

namespace tavik {

using namespace std::chrono_literals;

PlayerKeyMap::PlayerKeyMap(ViewerControls &controls, ViewerAdjustments &adjustments, KeyboardSeek &seek, SessionHooks &hooks)
    : m_controls(controls), m_adjustments(adjustments), m_seek(seek), m_hooks(hooks)
{
}

bool PlayerKeyMap::handlePlayerKey(const PlayerKeyEvent &event)
{
    const bool arrow = event.key == Qt::Key_Left || event.key == Qt::Key_Right;
    if (event.kind == PlayerKeyEvent::Kind::Up) {
        if (!arrow)
            return false;
        startIgnoringFailure(m_seek.handleArrowKeyUp(event.key));
        return true;
    }
    const bool down = event.kind == PlayerKeyEvent::Kind::Down;
    if (event.key == Qt::Key_F11) {
        if (down)
            m_hooks.toggleFullscreen();
        return true;
    }
    if (event.key == Qt::Key_Escape) {
        if (down)
            m_hooks.setFullscreen(false);
        return true;
    }
    if (event.textInputFocused)
        return false;
    if (event.modifiers & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier))
        return false;
    m_controls.showControls();
    const bool large = event.modifiers & Qt::ShiftModifier;
    const bool repeat = !down;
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
        startIgnoringFailure(
            m_seek.seekByKeyboard(event.key, KeyboardSeekHoldMode::Backward, repeat, large ? -30s : -5s));
        return true;
    case Qt::Key_Right:
        startIgnoringFailure(
            m_seek.seekByKeyboard(event.key, KeyboardSeekHoldMode::Forward, repeat, large ? 30s : 5s));
        return true;
    case Qt::Key_Up:
        m_adjustments.stepVolume(large ? kLargeVolumeStep : kVolumeStep);
        return true;
    case Qt::Key_Down:
        m_adjustments.stepVolume(large ? -kLargeVolumeStep : -kVolumeStep);
        return true;
    case Qt::Key_F:
        if (down)
            m_hooks.toggleFullscreen();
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
