#pragma once

#include "MediaPlayer.h"

#include <QFuture>
#include <memory>

namespace tavik::media {

// Makes players; tests install a factory of fakes.
class MediaPlayerFactory {
public:
    virtual ~MediaPlayerFactory() = default;
    // Throws AppError when no player can be made.
    virtual std::shared_ptr<MediaPlayer> create(const MediaPlayerOptions &options) = 0;

    static MediaPlayerFactory &instance();
    // Null restores the libmpv factory.
    static void setInstance(std::shared_ptr<MediaPlayerFactory> factory);
};

// Players over the process's libmpv.
class MpvPlayerFactory final : public MediaPlayerFactory {
public:
    std::shared_ptr<MediaPlayer> create(const MediaPlayerOptions &options) override;
};

// Loads libmpv once per process and writes the two application-log lines
// around it; throws AppError when it cannot be loaded.
void ensureMediaEngineInitialized();

// Starts ensureMediaEngineInitialized on a pool thread and returns at once,
// so that the first player finds libmpv loaded instead of loading it on the
// GUI thread. A failure is dropped here: the first player meets it again and
// reports it. A player made meanwhile waits for the load under way.
QFuture<void> loadMediaEngineInBackground();

} // namespace tavik::media
