/*
 * Holds the observable values and sends every setter through one publish step, so comparing,
 * storing and notifying work alike for all of them.
 */
#include "playback/ui/PlayerUiNotifiers.h"

namespace tavik {

PlayerUiNotifiers::PlayerUiNotifiers(QObject *parent) : QObject(parent) {}

template <typename T>
bool PlayerUiNotifiers::publish(T &slot, const T &value, void (PlayerUiNotifiers::*changed)())
{
    // False covers both an unchanged value and a disposed object; isDisposed tells them apart.
    if (m_disposed || slot == value)
        return false;
    // Stored before the signal, so a slot that reads the getter sees the new value.
    slot = value;
    emit(this->*changed)();
    return true;
}

bool PlayerUiNotifiers::setPosition(const PlaybackPosition &value)
{
    return publish(m_position, value, &PlayerUiNotifiers::positionChanged);
}

bool PlayerUiNotifiers::setFlags(const PlaybackFlags &value)
{
    return publish(m_flags, value, &PlayerUiNotifiers::flagsChanged);
}

bool PlayerUiNotifiers::setUiState(const PlayerUiState &value)
{
    return publish(m_uiState, value, &PlayerUiNotifiers::uiStateChanged);
}

bool PlayerUiNotifiers::setToast(const ToastState &value)
{
    return publish(m_toast, value, &PlayerUiNotifiers::toastChanged);
}

bool PlayerUiNotifiers::setControlsVisible(bool value)
{
    return publish(m_controlsVisible, value, &PlayerUiNotifiers::controlsVisibleChanged);
}

} // namespace tavik
