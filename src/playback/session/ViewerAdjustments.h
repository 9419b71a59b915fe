#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>

namespace tavik {

struct SessionContext;
struct ViewerFields;

// The viewer's speed and volume: the speed menu's choice, the volume slider
// and the mute button (and the keyboard's volume steps). One per session,
// made by its set-up; nothing happens once the view is no longer active.
class ViewerAdjustments {
public:
    using Saver = std::function<QCoro::Task<void>(double)>;
    // A burst of volume changes reaches the player this long after its first change.
    static constexpr std::chrono::milliseconds kVolumeApplyDelay{45};

    ViewerAdjustments(std::shared_ptr<SessionContext> context, ViewerFields &viewer, Saver saveSpeed,
                      Saver saveVolume);

    // Clamped to 0.5..5; published, saved and told in a toast once the player
    // took it. A refused rate changes nothing.
    QCoro::Task<void> setPlaybackSpeed(double speed);

    // Publishes the volume (clamped to 0..100) at once; the player gets the
    // newest value, one change at a time, 45 ms after the first of a burst
    // (at once when `immediate`).
    void setVolume(bool immediate, double value);
    // Hands the pending volume to the player unless a change is in flight.
    void applyVolume();
    // The volume keys: the volume moved by `delta` within 0..100, handed to
    // the player at once, with the toast "音量 N%".
    void stepVolume(double delta);
    // Mutes, or restores the last audible volume (75 when there was none).
    void toggleMute();

private:
    bool active() const;
    QCoro::Task<void> runApplyVolume(double volume);
    void startVolumeTimer();

    std::shared_ptr<SessionContext> m_context;
    ViewerFields &m_viewer;
    Saver m_saveSpeed;
    Saver m_saveVolume;
};

// "已切换到 1 倍速", "已切换到 1.25 倍速".
QString speedChangedText(double speed);

} // namespace tavik
