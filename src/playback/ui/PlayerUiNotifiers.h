#pragma once

#include "playback/ui/PlaybackRecords.h"
#include "playback/ui/PlayerUiState.h"
#include "playback/ui/ToastState.h"

#include <QObject>

namespace tavik {

// The five observable values the player's views listen to. A setter publishes
// (and notifies) only a value that differs from the one held; after `dispose`
// nothing is published any more.
class PlayerUiNotifiers : public QObject {
    Q_OBJECT
    Q_PROPERTY(tavik::PlaybackPosition position READ position NOTIFY positionChanged FINAL)
    Q_PROPERTY(tavik::PlaybackFlags flags READ flags NOTIFY flagsChanged FINAL)
    Q_PROPERTY(tavik::PlayerUiState uiState READ uiState NOTIFY uiStateChanged FINAL)
    Q_PROPERTY(tavik::ToastState toast READ toast NOTIFY toastChanged FINAL)
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY controlsVisibleChanged FINAL)
public:
    explicit PlayerUiNotifiers(QObject *parent = nullptr);

    const PlaybackPosition &position() const { return m_position; }
    const PlaybackFlags &flags() const { return m_flags; }
    const PlayerUiState &uiState() const { return m_uiState; }
    const ToastState &toast() const { return m_toast; }
    bool controlsVisible() const { return m_controlsVisible; }

    // Each returns whether the value was published.
    bool setPosition(const PlaybackPosition &value);
    bool setFlags(const PlaybackFlags &value);
    bool setUiState(const PlayerUiState &value);
    bool setToast(const ToastState &value);
    bool setControlsVisible(bool value);

    void dispose() { m_disposed = true; }
    bool isDisposed() const { return m_disposed; }

signals:
    void positionChanged();
    void flagsChanged();
    void uiStateChanged();
    void toastChanged();
    void controlsVisibleChanged();

private:
    template <typename T>
    bool publish(T &slot, const T &value, void (PlayerUiNotifiers::*changed)());

    PlaybackPosition m_position;
    PlaybackFlags m_flags;
    PlayerUiState m_uiState;
    ToastState m_toast;
    bool m_controlsVisible = true;
    bool m_disposed = false;
};

} // namespace tavik
