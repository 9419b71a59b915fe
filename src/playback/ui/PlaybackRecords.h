/*
 * Holds the playback times and flags as small value records that QML can read. Both compare field
 * by field, which lets a holder skip a value equal to the one it has.
 */
#pragma once

#include <QMetaType>
#include <QObject>
#include <chrono>
#include <optional>

namespace tavik {

// Where playback is: position, duration and buffered length.
struct PlaybackPosition {
    Q_GADGET
    Q_PROPERTY(double positionSeconds READ positionSeconds FINAL)
    Q_PROPERTY(double durationSeconds READ durationSeconds FINAL)
    Q_PROPERTY(double bufferedSeconds READ bufferedSeconds FINAL)
public:
    // Whole microseconds keep the equality test exact; seconds are derived only on reading.
    std::chrono::microseconds position{0};
    std::chrono::microseconds duration{0};
    std::chrono::microseconds buffered{0};

    // Dividing by a real number keeps the fraction: 1500000 microseconds read as 1.5.
    double positionSeconds() const { return position.count() / 1e6; }
    double durationSeconds() const { return duration.count() / 1e6; }
    double bufferedSeconds() const { return buffered.count() / 1e6; }

    bool operator==(const PlaybackPosition &) const = default;
};

// The player's playing, buffering and completed flags.
struct PlaybackFlags {
    Q_GADGET
    Q_PROPERTY(bool playing MEMBER playing FINAL)
    Q_PROPERTY(bool buffering MEMBER buffering FINAL)
    Q_PROPERTY(bool completed MEMBER completed FINAL)
public:
    bool playing = false;
    // A fresh record counts as buffering, not as paused and ready.
    bool buffering = true;
    bool completed = false;

    // A copy with the given flags replaced.
    PlaybackFlags with(std::optional<bool> newPlaying, std::optional<bool> newBuffering,
                       std::optional<bool> newCompleted) const
    {
        // An explicit false is a value and replaces the flag; only an absent argument keeps the
        // old one.
        return {newPlaying.value_or(playing), newBuffering.value_or(buffering),
                newCompleted.value_or(completed)};
    }

    bool operator==(const PlaybackFlags &) const = default;
};

} // namespace tavik

Q_DECLARE_METATYPE(tavik::PlaybackPosition)
Q_DECLARE_METATYPE(tavik::PlaybackFlags)
